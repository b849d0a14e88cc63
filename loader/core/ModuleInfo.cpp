#include "ModuleInfo.h"

#include "BootProtocol.h"
#include "SerialLink.h"

namespace {

bool exchange(SerialLink &link, const char *command)
{
    link.discardAnswer();
    return link.write(command) && link.waitForLine(SerialLink::AnswerPolls) && !link.portFailed();
}

} // namespace

bool readModuleStatus(SerialLink &link, ModuleInfo &info)
{
    if (!exchange(link, BootCommand::Status))
        return false;
    if (decodeStatusRecord(link.answer(), info.statusRecord) != StatusDecode::Ok)
        return false;
    // The record's checksum is not enforced: a mismatch is shown as the module reports it.
    if (exchange(link, BootCommand::Version))
        info.bootloaderString = link.answer().left(BootloaderStringMax);
    return !link.portFailed();
}
