// The program's own entry, compiled under another name so that a test can call it in-process
// with faults armed and read its exit code.
#define main QuillmarkProgramEntry
#include "demo/quillmark.cpp"
#undef main
