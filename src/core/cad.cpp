#include "core/cad.h"

namespace ferolin {

PickedPoint CadPickPoint(Cad& cad, std::string_view prompt) {
    try {
        cad.Attach();
        cad.Show();
        cad.Document();
        const CadPoint world = cad.GetPoint(prompt);
        const CadPoint user = cad.TranslateCoordinates(world, CadSystem::World, CadSystem::User);
        return {true, user.x, user.y};
    } catch (...) {
        // Whatever the application says (none running, no document, cancelled): no point, no message.
        return {};
    }
}

}  // namespace ferolin
