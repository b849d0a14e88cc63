#include "BootProtocol.h"

#ifndef VG2218_ARM_CODE
#error "VG2218_ARM_CODE must come from the build settings"
#endif

QByteArray ArmingCode()
{
    return QByteArrayLiteral(VG2218_ARM_CODE);
}

QByteArray ArmingText()
{
    return QByteArrayLiteral("@ATArmFlash\r") + ArmingCode();
}

void ReceiveState::Append(const QByteArray &chunk)
{
    RxData.append(chunk);
    if (RxData.endsWith("\r\n") || RxData.endsWith("\n\r")) {
        RxData.chop(2);
        LineReceived = true;
    }
}

void ReceiveState::Clear()
{
    RxData.clear();
    LineReceived = false;
}

bool IsAcknowledged(const QByteArray &answer)
{
    // "Not OK" ends in "OK" too, but it is the module refusing.
    return answer.endsWith("OK") && !answer.endsWith("Not OK");
}

int ClassifyCommandModeAnswer(const QByteArray &answer)
{
    if (answer.contains("Not OK"))
        return ATMODE_NOT_OK;
    if (answer.contains("OK"))
        return ATMODE_OK;
    return ATMODE_UNKNOWN;
}
