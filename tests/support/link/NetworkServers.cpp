#include "support/link/NetworkServers.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>

#include <chrono>
#include <deque>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/prctl.h>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace vantrel::test {

namespace {

sockaddr_in loopback(int port)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    return a;
}

int listenOn(int port, int* bound)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a = loopback(port);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 8) != 0) {
        ::close(fd);
        return -1;
    }
    socklen_t length = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length);
    if (bound)
        *bound = ntohs(a.sin_port);
    return fd;
}

std::int64_t nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

int freeLoopbackPort()
{
    // The probe socket is closed at once so the port is free again. Returns 0 when nothing could
    // be bound.
    int port = 0;
    const int fd = listenOn(0, &port);
    if (fd >= 0)
        ::close(fd);
    return port;
}

bool loopbackListening(int port)
{
    QFile tcp(QStringLiteral("/proc/net/tcp"));
    if (!tcp.open(QIODevice::ReadOnly))
        return false;
    // Each line of /proc/net/tcp has the local address in field 1, with the port as four
    // upper-case hex digits (8080 gives 1F90), and the socket state in field 3, where 0A is
    // listening.
    const QByteArray local = QStringLiteral("0100007F:%1").arg(port, 4, 16, QLatin1Char('0')).toUpper().toLatin1();
    for (const QByteArray& line : tcp.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() > 3 && fields[1] == local && fields[3] == "0A")
            return true;
    }
    return false;
}

bool Ser2net::start(const QString& devicePath, QString* error)
{
    device_ = devicePath;
    rawPort_ = freeLoopbackPort();
    telnetPort_ = freeLoopbackPort();
    // Asks again until the two ports differ, because each probe releases its port before the next
    // probe runs.
    while (telnetPort_ == rawPort_)
        telnetPort_ = freeLoopbackPort();
    return restart(error);
}

bool Ser2net::restart(QString* error)
{
    // Rewrites the configuration on every call with the ports chosen in start, so a restart comes
    // back on the same ports.
    const QString config = dir_.filePath(QStringLiteral("ser2net.yaml"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        *error = file.errorString();
        return false;
    }
    const auto connection = [&](const QString& name, const QString& accepter) {
        return QStringLiteral("connection: &%1\n"
                              "  accepter: %2\n"
                              "  connector: serialdev,%3,38400n81,local\n"
                              "  options:\n"
                              "    chardelay: false\n"
                              "    kickolduser: true\n")
            .arg(name, accepter, device_);
    };
    file.write((connection(QStringLiteral("raw"), QStringLiteral("tcp(nodelay),127.0.0.1,%1").arg(rawPort_)) +
                connection(QStringLiteral("telnet"),
                           QStringLiteral("telnet(rfc2217),tcp(nodelay),127.0.0.1,%1").arg(telnetPort_)))
                   .toUtf8());
    file.close();
    process_.setProcessChannelMode(QProcess::MergedChannels);
    // A test that ends without its destructors (a crash, a kill) takes ser2net with it.
    process_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    // Debian installs it in /usr/sbin, outside a user's PATH.
    QString program = QStandardPaths::findExecutable(QStringLiteral("ser2net"));
    if (program.isEmpty())
        program = QStandardPaths::findExecutable(QStringLiteral("ser2net"), {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
    if (program.isEmpty()) {
        *error = QStringLiteral("ser2net is not installed (./scripts/test installs it)");
        return false;
    }
    process_.start(program, {QStringLiteral("-d"), QStringLiteral("-u"), QStringLiteral("-P"),
                                                dir_.filePath(QStringLiteral("ser2net.pid")), QStringLiteral("-c"), config});
    if (!process_.waitForStarted(10000)) {
        *error = QStringLiteral("ser2net did not start: ") + process_.errorString();
        return false;
    }
    // A started process is not yet listening. The loop polls every 20 ms, using waitForFinished as
    // a sleep that also notices an exit. It gives up after 20 s or when ser2net exits, and puts
    // the merged output in the error.
    QDeadlineTimer deadline(20000);
    while (!(loopbackListening(rawPort_) && loopbackListening(telnetPort_))) {
        if (deadline.hasExpired() || process_.state() == QProcess::NotRunning) {
            *error = QStringLiteral("ser2net did not listen on ports %1 and %2: %3")
                         .arg(rawPort_)
                         .arg(telnetPort_)
                         .arg(QString::fromLocal8Bit(process_.readAll()));
            stop();
            return false;
        }
        process_.waitForFinished(20);
    }
    return true;
}

bool Ser2net::holdsDevice() const
{
    const qint64 pid = process_.processId();
    if (pid <= 0)
        return false;
    // Each entry of /proc/PID/fd is a link to what that descriptor has open. The device path is
    // made canonical so that a symlinked path still matches.
    const QString device = QFileInfo(device_).canonicalFilePath();
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
    for (const QString& fd : fds.entryList(QDir::System | QDir::NoDotAndDotDot)) {
        if (QFileInfo(fds.filePath(fd)).symLinkTarget() == device)
            return true;
    }
    return false;
}

bool Ser2net::waitUntilDeviceFree(int limitMs) const
{
    QDeadlineTimer deadline(limitMs);
    while (holdsDevice()) {
        if (deadline.hasExpired())
            return false;
        QThread::yieldCurrentThread();
    }
    return true;
}

void Ser2net::stop()
{
    if (process_.state() == QProcess::NotRunning)
        return;
    // Sends SIGTERM first, and SIGKILL only if the process has not ended within 10 s.
    process_.terminate();
    if (!process_.waitForFinished(10000)) {
        process_.kill();
        process_.waitForFinished(10000);
    }
}

void Ser2net::kill()
{
    if (process_.state() == QProcess::NotRunning)
        return;
    process_.kill();
    process_.waitForFinished(10000);
}

LoopbackPeer::LoopbackPeer(Kind kind, int targetPort, int delayMs) : kind_(kind), targetPort_(targetPort), delayMs_(delayMs)
{
    listenFd_ = listenOn(0, &port_);
    if (::pipe2(wakeFds_, O_CLOEXEC) != 0)
        wakeFds_[0] = wakeFds_[1] = -1;
    thread_ = std::thread([this] { run(); });
}

LoopbackPeer::~LoopbackPeer()
{
    stop_ = true;
    // A byte on the pipe wakes the thread from poll, so it sees stop_ and returns before the join.
    if (wakeFds_[1] >= 0)
        (void)::write(wakeFds_[1], "x", 1);
    thread_.join();
    for (int fd : {listenFd_, wakeFds_[0], wakeFds_[1]}) {
        if (fd >= 0)
            ::close(fd);
    }
}

void LoopbackPeer::run()
{
    struct Pending {
        std::int64_t dueMs;
        std::vector<char> bytes;
    };
    struct Side {
        int fd = -1;
        std::deque<Pending> out;  // bytes on their way to this side
    };
    // One connection at a time: [0] the program's side, [1] the target's.
    Side sides[2];
    const auto closeAll = [&] {
        for (Side& s : sides) {
            if (s.fd >= 0)
                ::close(s.fd);
            s.fd = -1;
            s.out.clear();
        }
    };
    while (!stop_) {
        // Entries 0 and 1 are the wake pipe and the listener; entries 2 and 3 are the two sides. A
        // closed side stays in the list with fd -1, which poll skips, so the indexes stay fixed.
        std::vector<pollfd> fds{{wakeFds_[0], POLLIN, 0}, {listenFd_, POLLIN, 0}};
        for (const Side& s : sides)
            fds.push_back({s.fd, static_cast<short>(s.fd >= 0 ? POLLIN : 0), 0});
        // Blocks without a limit when nothing is queued. Otherwise it waits only until the
        // earliest front batch is due: a batch due at 1050, polled at 1020, gives 30.
        int timeout = -1;
        for (const Side& s : sides) {
            if (s.out.empty())
                continue;
            const int due = static_cast<int>(std::max<std::int64_t>(0, s.out.front().dueMs - nowMs()));
            timeout = timeout < 0 ? due : std::min(timeout, due);
        }
        ::poll(fds.data(), static_cast<nfds_t>(fds.size()), timeout);
        if (stop_)
            break;
        if (fds[1].revents & POLLIN) {
            const int client = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client >= 0) {
                // A new client replaces the current connection and drops any bytes still queued
                // for it.
                closeAll();
                const int one = 1;
                ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
                sides[0].fd = client;
                if (kind_ == Kind::DelayRelay) {
                    const int target = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
                    sockaddr_in a = loopback(targetPort_);
                    ::setsockopt(target, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
                    // The relay connects to its target before serving the client; if the connect
                    // fails, the client is closed too.
                    if (::connect(target, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
                        sides[1].fd = target;
                    } else {
                        ::close(target);
                        closeAll();
                    }
                }
            }
        }
        for (int i = 0; i < 2; ++i) {
            if (sides[i].fd < 0 || !(fds[2 + static_cast<std::size_t>(i)].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            char buffer[4096];
            const ssize_t n = ::read(sides[i].fd, buffer, sizeof buffer);
            // End of stream or an error on either side closes both. The loop stops because the
            // poll results no longer match the sides.
            if (n <= 0) {
                closeAll();
                break;
            }
            if (kind_ == Kind::DelayRelay) {
                // Queued for the other side with a due time delayMs ahead: with a delay of 100,
                // bytes read at 1000 go out at 1100 or later.
                sides[1 - i].out.push_back({nowMs() + delayMs_, std::vector<char>(buffer, buffer + n)});
            } else if (kind_ == Kind::TelnetRefuser) {
                // IAC DONT COM-PORT, IAC WONT COM-PORT: the option is refused, whatever was asked.
                const char refusal[] = {'\xFF', '\xFE', 44, '\xFF', '\xFC', 44};
                (void)::write(sides[i].fd, refusal, sizeof refusal);
            }
        }
        for (Side& s : sides) {
            // Only the front batch is checked. Each side's batches are queued in read order with
            // the same delay on a monotonic clock, so their due times never decrease.
            while (s.fd >= 0 && !s.out.empty() && s.out.front().dueMs <= nowMs()) {
                (void)::write(s.fd, s.out.front().bytes.data(), s.out.front().bytes.size());
                s.out.pop_front();
            }
        }
    }
    closeAll();
}

}  // namespace vantrel::test
