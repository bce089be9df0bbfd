// The printer chooser filled by a swap with its accessor's answer.
#include <functional>

class QPrinter;
class QWidget;

namespace {

std::function<bool(QPrinter&, QWidget*)>& PrinterChooser()
{
    static std::function<bool(QPrinter&, QWidget*)> chooser;
    return chooser;
}

}  // namespace

void UseChooser(std::function<bool(QPrinter&, QWidget*)>& f)
{
    PrinterChooser().swap(f);
}
