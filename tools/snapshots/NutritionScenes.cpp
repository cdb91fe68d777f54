#include "Scenes.h"

std::vector<Scene> nutritionScenes()
{
    return {};
}
