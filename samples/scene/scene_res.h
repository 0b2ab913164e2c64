// The scene's own resource identifiers, beside the framework's (framework/d3d_res.h): the Scene
// menu's commands. The icon and the menu bar keep the framework's ids, so that the framework's
// window class and window pick the scene's versions up.
#pragma once

constexpr int CommandSceneWireframe = 41001;
constexpr int CommandSceneFog = 41002;
constexpr int CommandSceneLighting = 41003;
constexpr int CommandSceneMipFilter = 41004;
constexpr int CommandSceneFont = 41005;

// Registers the scene's icon (101) and its menu bar (141: the framework's File menu and the Scene
// menu) over the framework's; the application's constructor calls it.
void RegisterSceneResources();
