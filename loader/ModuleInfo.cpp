#include "ModuleInfo.h"

#include "BootProtocol.h"
#include "SerialLink.h"

namespace {

bool exchange(TSerialLink &link, const char *command)
{
    link.ClearReceive();
    return link.Write(command) && link.WaitForLine(TSerialLink::AnswerPolls) && !link.PortFailed();
}

} // namespace

bool ReadModuleStatus(TSerialLink &link, TModuleInfo &info)
{
    if (!exchange(link, BootCommand::Status))
        return false;
    if (DecodeStatusRecord(link.RxData(), info.ModuleStatus) != TStatusDecode::Ok)
        return false;
    // The record's checksum is not enforced: a mismatch is shown as the module reports it.
    if (exchange(link, BootCommand::Version))
        info.BootloaderString = link.RxData().left(BootloaderStringMax);
    return !link.PortFailed();
}
