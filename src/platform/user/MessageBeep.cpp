/*
 * Forwards each beep to the BeepHandler found at that moment.
 */
#include "platform/user/MessageBeep.h"

namespace plat {

void MessageBeep(unsigned type)
{
    if (BeepHandler* const handler = Services::Find<BeepHandler>()) {
        handler->Beep(type);
    }
}

}  // namespace plat
