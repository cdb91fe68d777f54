#include "Scenes.h"

std::vector<Scene> habitScenes()
{
    return {};
}
