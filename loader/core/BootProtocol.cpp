/*
 * Builds the arming text, gathers the module's answer line chunk by chunk, and reads
 * acknowledgements and command-mode answers.
 */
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
    m_data.append(chunk);
    // Chunks "OK\r" then "\n" give "OK" on the second call; once set, the flag stays set until
    // clear().
    if (m_data.endsWith("\r\n") || m_data.endsWith("\n\r")) {
        m_data.chop(2);
        m_lineReceived = true;
    }
}

void ReceiveState::clear()
{
    m_data.clear();
    m_lineReceived = false;
}

bool isAcknowledged(const QByteArray &answer)
{
    // "Not OK" ends in "OK" too, but it is the module refusing.
    return answer.endsWith("OK") && !answer.endsWith("Not OK");
}

CommandModeAnswer classifyCommandModeAnswer(const QByteArray &answer)
{
    if (answer.contains("Not OK"))
        return CommandModeAnswer::NotOk;
    if (answer.contains("OK"))
        return CommandModeAnswer::Ok;
    return CommandModeAnswer::Unknown;
}
