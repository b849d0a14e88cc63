#include "BootProtocol.h"

#ifndef VG2218_ARM_CODE
#error "VG2218_ARM_CODE must come from the build settings"
#endif

QByteArray armingCode()
{
    return QByteArrayLiteral(VG2218_ARM_CODE);
}

QByteArray armingText()
{
    return QByteArrayLiteral("@ATArmFlash\r") + armingCode();
}

void ReceiveState::append(const QByteArray &chunk)
{
    rxData.append(chunk);
    if (rxData.endsWith("\r\n") || rxData.endsWith("\n\r")) {
        rxData.chop(2);
        lineReceived = true;
    }
}

void ReceiveState::clear()
{
    rxData.clear();
    lineReceived = false;
}

bool isAcknowledged(const QByteArray &answer)
{
    // "Not OK" ends in "OK" too, but it is the module refusing.
    return answer.endsWith("OK") && !answer.endsWith("Not OK");
}

int classifyCommandModeAnswer(const QByteArray &answer)
{
    if (answer.contains("Not OK"))
        return ATMODE_NOT_OK;
    if (answer.contains("OK"))
        return ATMODE_OK;
    return ATMODE_UNKNOWN;
}
