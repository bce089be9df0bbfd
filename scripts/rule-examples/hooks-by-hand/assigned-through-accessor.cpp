// The project list's refill filled by assignment to its accessor's answer.
#include <functional>

namespace {

std::function<void()>& ProjectsChanged()
{
    static std::function<void()> s_refill;
    return s_refill;
}

}  // namespace

void ListenForProjects(std::function<void()> f)
{
    ProjectsChanged() = f;
}
