#include "Scenes.h"

std::vector<Scene> yogaScenes()
{
    return {};
}
