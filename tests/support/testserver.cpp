// SPDX-License-Identifier: LicenseRef-Mervak
#include "support/testserver.h"

#include "support/knownpasswords.h"
#include "support/testdatabase.h"

#include "common/remotecall.h"
#include "remote/remoteerror.h"

#include <QDeadlineTimer>
#include <QRegularExpression>

#if defined(Q_OS_LINUX)
#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>
#elif defined(Q_OS_WIN)
#include <qt_windows.h>
#endif

namespace Mervak::Test {

namespace {

// Demo generation of a large catalogue and a start under the sanitizers take their time.
constexpr int StartTimeoutMs = 120000;
constexpr int RunTimeoutMs = 300000;
constexpr int StopTimeoutMs = 20000;

#if defined(Q_OS_WIN)
// Every server goes into one job that is killed when its last handle closes: when this
// process ends, however it ends.
HANDLE killOnCloseJob()
{
    static const HANDLE job = [] {
        HANDLE created = CreateJobObjectW(nullptr, nullptr);
        if (created) {
            JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
            limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
            SetInformationJobObject(created, JobObjectExtendedLimitInformation, &limits,
                                    sizeof limits);
        }
        return created;
    }();
    return job;
}
#endif

// Ties the child's life to this process.
void bindToParent(QProcess &process)
{
#if defined(Q_OS_LINUX)
    const pid_t parent = getpid();
    process.setChildProcessModifier([parent] {
        // Runs in the child between fork and exec: only async-signal-safe calls.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent) // the parent died before the line above
            ::_exit(127);
    });
#else
    Q_UNUSED(process);
#endif
}

void bindStartedToParent(QProcess &process)
{
#if defined(Q_OS_WIN)
    if (HANDLE job = killOnCloseJob()) {
        if (HANDLE child = OpenProcess(PROCESS_SET_QUOTA | PROCESS_TERMINATE, FALSE,
                                       DWORD(process.processId()))) {
            AssignProcessToJobObject(job, child);
            CloseHandle(child);
        }
    }
#else
    Q_UNUSED(process);
#endif
}

// In a sanitized build the server reports its own faults on standard error; the tests
// rarely look at its exit code, so such a report ends the test here, loudly.
void failOnSanitizerReport(const QString &output)
{
    static const QRegularExpression report(
        QStringLiteral("ERROR: (AddressSanitizer|LeakSanitizer)|runtime error: "
                       "|WARNING: ThreadSanitizer"));
    if (output.contains(report))
        qFatal("mervak-server reported a fault:\n%s", qPrintable(output));
}

bool startProcess(QProcess &process, const QString &program, const QStringList &arguments)
{
    bindToParent(process);
    process.start(program, arguments);
    if (!process.waitForStarted(10000))
        return false;
    bindStartedToParent(process);
    return true;
}

} // namespace

TestServer::TestServer()
    : m_database(testDatabase(m_dir.filePath(QStringLiteral("server.db"))))
    , m_program(executable())
{}

TestServer::~TestServer()
{
    stop();
}

QString TestServer::executable()
{
    return QStringLiteral(MERVAK_SERVER_EXECUTABLE);
}

int TestServer::run(const QStringList &arguments, QString *output, const QByteArray &input)
{
    QProcess process;
    if (!startProcess(process, executable(), arguments)) {
        if (output)
            *output = process.errorString();
        return -1;
    }
    process.write(input);
    process.closeWriteChannel();
    const bool finished = process.waitForFinished(RunTimeoutMs);
    if (!finished) {
        process.kill();
        process.waitForFinished(5000);
    }
    const QString printed = QString::fromUtf8(process.readAllStandardOutput())
                            + QString::fromUtf8(process.readAllStandardError());
    failOnSanitizerReport(printed);
    if (output)
        *output = printed;
    if (!finished || process.exitStatus() != QProcess::NormalExit)
        return -1;
    return process.exitCode();
}

bool TestServer::generateDemo(int items)
{
    QString output;
    const int code = run({QStringLiteral("--db"), m_database, QStringLiteral("demo-generate"),
                          QStringLiteral("--items"), QString::number(items)},
                         &output);
    if (code != 0)
        m_stderr += output;
    return code == 0;
}

bool TestServer::startDemo(int items)
{
    // Signed in as the demo dealer, as the client is once its login is through.
    return generateDemo(items) && start({QStringLiteral("--demo")}) && !session().ADI().isEmpty()
           && !m_connection.sessionToken().isEmpty();
}

bool TestServer::start(const QStringList &options)
{
    if (!m_dir.isValid()) {
        m_stderr += QStringLiteral("no temporary folder: %1\n").arg(m_dir.errorString());
        return false;
    }
    stop();
    m_port = 0;
    m_httpPort = 0;
    m_httpTls = false;
    const QStringList arguments = QStringList{QStringLiteral("--db"),
                                              m_database,
                                              QStringLiteral("--listen"),
                                              QStringLiteral("127.0.0.1:0"),
                                              QStringLiteral("--http"),
                                              QStringLiteral("127.0.0.1:0")}
                                  + options;
    if (!startProcess(m_process, m_program, arguments)) {
        m_stderr += m_process.errorString() + u'\n';
        return false;
    }
    // The web side announces itself before the call port; a server built without it
    // announces the call port only.
#ifdef MERVAK_SERVER_HAS_WEB
    constexpr bool expectWeb = true;
#else
    constexpr bool expectWeb = false;
#endif
    static const QRegularExpression listening(QStringLiteral("^LISTENING (\\d+)\\r?$"),
                                              QRegularExpression::MultilineOption);
    static const QRegularExpression http(QStringLiteral("^HTTP \\S*:(\\d+)( \\(TLS\\))?\\r?$"),
                                         QRegularExpression::MultilineOption);
    QByteArray out;
    QDeadlineTimer deadline(StartTimeoutMs);
    while ((m_port == 0 || (expectWeb && m_httpPort == 0)) && !deadline.hasExpired()
           && m_process.state() == QProcess::Running) {
        m_process.waitForReadyRead(100);
        out += m_process.readAllStandardOutput();
        m_stderr += QString::fromUtf8(m_process.readAllStandardError());
        if (const auto match = listening.match(QString::fromUtf8(out)); match.hasMatch())
            m_port = quint16(match.captured(1).toUInt());
        if (const auto match = http.match(m_stderr); match.hasMatch()) {
            m_httpPort = quint16(match.captured(1).toUInt());
            m_httpTls = !match.captured(2).isEmpty();
        }
    }
    if (m_port == 0 || (expectWeb && m_httpPort == 0)) {
        m_stderr += QStringLiteral("mervak-server did not announce its ports\n");
        stop();
        m_port = 0;
        return false;
    }
    m_connection.HostName = QStringLiteral("127.0.0.1");
    m_connection.Port = QString::number(m_port);
    // A server started with a certificate speaks TLS; the connection trusts what the test set.
    m_connection.useTls = options.contains(QStringLiteral("--tls-cert"));
    return true;
}

int TestServer::stop()
{
    if (m_process.state() == QProcess::NotRunning) { // never started, or ended by itself
        m_stderr += QString::fromUtf8(m_process.readAllStandardError());
        failOnSanitizerReport(m_stderr);
        return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
    }
    m_process.terminate();
    if (!m_process.waitForFinished(StopTimeoutMs)) {
        m_process.kill();
        m_process.waitForFinished(5000);
        return -1;
    }
    m_stderr += QString::fromUtf8(m_process.readAllStandardError());
    failOnSanitizerReport(m_stderr);
    return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
}

QString TestServer::errors()
{
    if (m_process.state() != QProcess::NotRunning)
        m_process.waitForReadyRead(0);
    m_stderr += QString::fromUtf8(m_process.readAllStandardError());
    return m_stderr;
}

QString TestServer::httpBase() const
{
    return QStringLiteral("%1://127.0.0.1:%2")
        .arg(m_httpTls ? QStringLiteral("https") : QStringLiteral("http"))
        .arg(m_httpPort);
}

TSonucBilgisi TestServer::session(const QString &computerId)
{
    TSonucBilgisi result;
    RemoteCall::run(
        m_connection, nullptr, 0,
        [&](ServerMethodsClient &client, SessionCopy &) {
            if (const auto found = client.BuyukGetir(computerId))
                result.copyFrom(*found);
        },
        RemoteCall::Use::Clone);
    // Signs in as the client's login does, so that the calls of the connection (and of its
    // clones) act as this user from now on.
    if (result.Varmi() && result.AKTIF() == 1) {
        const std::unique_ptr<ServerConnection> signing = m_connection.clone();
        try {
            signing->open();
            signing->signIn(computerId, result.ADI(), knownPassword(result.ADI()));
            m_connection.setSessionToken(signing->sessionToken());
        } catch (const RemoteError &) {
            // A refused sign-in leaves the connection as it was; the record still tells why.
        }
    }
    return result;
}

} // namespace Mervak::Test
