// A firmware file is whatever the user picks; cutting it into lines must keep every byte up to
// the first NUL, apart from the line ends, and never make a line that holds one.
#include "FuzzCheck.h"
#include "HexFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 64 * 1024)
        return 0;
    const QByteArray content(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const QByteArrayList lines = splitFirmwareLines(content);
    for (const QByteArray &line : lines)
        FUZZ_CHECK(!line.contains('\r') && !line.contains('\n') && !line.contains('\0'));

    // The same text with every line end made one LF, and no LF after the last line.
    const qsizetype nul = content.indexOf('\0');
    QByteArray text = nul < 0 ? content : content.left(nul);
    text.replace("\r\n", "\n");
    text.replace('\r', '\n');
    if (text.endsWith('\n'))
        text.chop(1);
    FUZZ_CHECK(lines.join('\n') == text);
    FUZZ_CHECK(lines.isEmpty() == (nul < 0 ? content : content.left(nul)).isEmpty());
    return 0;
}
