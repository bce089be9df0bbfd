// The mouse probe filled by std::exchange on its accessor's answer.
#include <functional>
#include <utility>

namespace {

std::function<bool()>& MousePresentProbe()
{
    static std::function<bool()> probe;
    return probe;
}

}  // namespace

std::function<bool()> ReplaceProbe(std::function<bool()> f)
{
    return std::exchange(MousePresentProbe(), f);
}
