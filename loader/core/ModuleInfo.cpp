#include "ModuleInfo.h"

#include "BootProtocol.h"
#include "SerialLink.h"

namespace {

bool exchange(SerialLink &link, const char *command)
{
    link.ClearReceive();
    return link.Write(command) && link.WaitForLine(SerialLink::AnswerPolls) && !link.PortFailed();
}

} // namespace

bool ReadModuleStatus(SerialLink &link, ModuleInfo &info)
{
    if (!exchange(link, BootCommand::Status))
        return false;
    if (DecodeStatusRecord(link.RxData(), info.statusRecord) != StatusDecode::Ok)
        return false;
    // The record's checksum is not enforced: a mismatch is shown as the module reports it.
    if (exchange(link, BootCommand::Version))
        info.BootloaderString = link.RxData().left(BootloaderStringMax);
    return !link.PortFailed();
}
