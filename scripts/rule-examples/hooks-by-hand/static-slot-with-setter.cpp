// A new slot of its own outside an accessor, filled by a setter.
#include <functional>
#include <utility>

namespace {

static std::function<void()> s_onOpen;

}  // namespace

void SetOpenHandler(std::function<void()> f)
{
    s_onOpen = std::move(f);
}
