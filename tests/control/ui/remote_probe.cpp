// Connects to a socket path, sends one request and prints what came back: "code N",
// "closed" (no reply) or "denied" (the system refused the connection). Run as another user.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

int main(int argc, char **argv)
{
    if (argc != 3)
        return 2;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr {};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, argv[1], sizeof addr.sun_path - 1);
    if (::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0) {
        std::printf(errno == EACCES ? "denied\n" : "error %d\n", errno);
        return 0;
    }
    const uint32_t n = static_cast<uint32_t>(std::strlen(argv[2]));
    unsigned char frame[4]
        = {static_cast<unsigned char>(n >> 24), static_cast<unsigned char>(n >> 16),
           static_cast<unsigned char>(n >> 8), static_cast<unsigned char>(n)};
    // A server that hangs up at once must not kill the probe with SIGPIPE.
    (void)!::send(fd, frame, 4, MSG_NOSIGNAL);
    (void)!::send(fd, argv[2], n, MSG_NOSIGNAL);
    unsigned char reply[8];
    size_t got = 0;
    while (got < sizeof reply) {
        const ssize_t r = ::read(fd, reply + got, sizeof reply - got);
        if (r <= 0)
            break;
        got += static_cast<size_t>(r);
    }
    if (got < sizeof reply)
        std::printf("closed\n");
    else
        std::printf("code %u\n", (reply[0] << 24) | (reply[1] << 16) | (reply[2] << 8) | reply[3]);
    return 0;
}
