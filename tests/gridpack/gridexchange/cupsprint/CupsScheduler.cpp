// The test's own CUPS scheduler.
#include "CupsScheduler.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QThread>

#include <cups/cups.h>

#include <csignal>
#include <optional>
#include <sys/prctl.h>
#include <unistd.h>

namespace KalTest {

namespace {

bool WriteText(const QString& Path, const QString& Text)
{
    QFile f(Path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(Text.toUtf8()) >= 0;
}

QString ReadText(const QString& Path)
{
    QFile f(Path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The last lines of a log, to tell why the scheduler did not start.
QString Tail(const QString& Text, int Lines)
{
    QStringList l = Text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (l.size() > Lines)
        l = l.mid(l.size() - Lines);
    return l.join(QLatin1Char('\n'));
}

// A PPD whose printer takes PDF as it comes (after the page-setting filter
// every queue runs), with the papers given.
QString Ppd(const QString& Name, const QList<TCupsPaper>& Papers)
{
    const QString def = Papers.first().Name;
    QString s;
    s += QStringLiteral("*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n"
                        "*LanguageVersion: English\n*LanguageEncoding: ISOLatin1\n"
                        "*PCFileName: \"KALTEST.PPD\"\n*Manufacturer: \"Test\"\n*Product: \"(Test)\"\n");
    s += QStringLiteral("*ModelName: \"%1\"\n*ShortNickName: \"%1\"\n*NickName: \"%1\"\n").arg(Name);
    s += QStringLiteral("*PSVersion: \"(3010.000) 0\"\n*LanguageLevel: \"3\"\n*ColorDevice: True\n"
                        "*DefaultColorSpace: RGB\n*FileSystem: False\n*Throughput: \"1\"\n"
                        "*LandscapeOrientation: Plus90\n*TTRasterizer: Type42\n*cupsVersion: 2.4\n"
                        "*cupsFilter2: \"application/vnd.cups-pdf application/pdf 0 -\"\n");
    for (const char* key : {"PageSize", "PageRegion"}) {
        const QString k = QString::fromLatin1(key);
        s += QStringLiteral("*OpenUI *%1/Media Size: PickOne\n*OrderDependency: 10 AnySetup *%1\n*Default%1: %2\n")
                 .arg(k, def);
        for (const TCupsPaper& p : Papers)
            s += QStringLiteral("*%1 %2/%2: \"<</PageSize[%3 %4]>>setpagedevice\"\n")
                     .arg(k, p.Name)
                     .arg(p.Width)
                     .arg(p.Height);
        s += QStringLiteral("*CloseUI: *%1\n").arg(k);
    }
    s += QStringLiteral("*DefaultImageableArea: %1\n").arg(def);
    for (const TCupsPaper& p : Papers)
        s += QStringLiteral("*ImageableArea %1/%1: \"%2 %3 %4 %5\"\n")
                 .arg(p.Name)
                 .arg(p.Left)
                 .arg(p.Bottom)
                 .arg(p.Right)
                 .arg(p.Top);
    s += QStringLiteral("*DefaultPaperDimension: %1\n").arg(def);
    for (const TCupsPaper& p : Papers)
        s += QStringLiteral("*PaperDimension %1/%1: \"%2 %3\"\n").arg(p.Name).arg(p.Width).arg(p.Height);
    s += QStringLiteral("*DefaultFont: Courier\n");
    return s;
}

// The scheduler's own programs (filters, backends) as installed.
QString SystemServerBin()
{
    for (const char* d : {"/usr/lib/cups", "/usr/libexec/cups", "/usr/lib64/cups"})
        if (QFileInfo(QString::fromLatin1(d) + QStringLiteral("/backend")).isDir())
            return QString::fromLatin1(d);
    return QString();
}

// The test's device: "kaltest:<file>[?sleep=<seconds>]" copies each job into
// the file, after sleeping when asked. Run without arguments a backend names
// the devices it finds: none.
const char* const kBackend = R"(#!/bin/sh
[ $# -eq 0 ] && exit 0
uri=${DEVICE_URI#kaltest:}
file=${uri%%\?*}
case "$uri" in *\?sleep=*) sleep "${uri##*sleep=}" ;; esac
if [ $# -ge 6 ]; then cat "$6" > "$file"; else cat > "$file"; fi
)";

// The scheduler's program folder in the scratch folder d: the system's
// programs, and beside its backends the test's own.
bool MakeServerBin(const QString& d, const QString& System)
{
    const QString bin = d + QStringLiteral("/bin");
    if (!QDir().mkpath(bin + QStringLiteral("/backend")))
        return false;
    // Run as root, the scheduler runs only programs that no one else may change.
    const auto exec = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup |
                      QFile::ReadOther | QFile::ExeOther;
    QFile::setPermissions(bin, exec);
    QFile::setPermissions(bin + QStringLiteral("/backend"), exec);
    for (const QFileInfo& f : QDir(System).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (f.fileName() != QLatin1String("backend"))
            QFile::link(f.absoluteFilePath(), bin + QLatin1Char('/') + f.fileName());
    for (const QFileInfo& f : QDir(System + QStringLiteral("/backend")).entryInfoList(QDir::Files | QDir::System))
        QFile::link(f.absoluteFilePath(), bin + QStringLiteral("/backend/") + f.fileName());
    const QString backend = bin + QStringLiteral("/backend/kaltest");
    return WriteText(backend, QString::fromLatin1(kBackend)) && QFile::setPermissions(backend, exec);
}

} // namespace

std::optional<QByteArray> SavedEnv(const char* Name)
{
    return qEnvironmentVariableIsSet(Name) ? std::optional<QByteArray>(qgetenv(Name)) : std::nullopt;
}

void RestoreEnv(const char* Name, const std::optional<QByteArray>& Value)
{
    if (Value)
        qputenv(Name, *Value);
    else
        qunsetenv(Name);
}

TCupsScheduler::TCupsScheduler()
    // A domain socket's path is short (108 bytes): the folder goes under /tmp
    // when the temporary folder's own path is long.
    : FDir(QDir::tempPath().size() < 40 ? QDir::tempPath() + QStringLiteral("/kalcups-XXXXXX")
                                        : QStringLiteral("/tmp/kalcups-XXXXXX"))
{
}

TCupsScheduler::~TCupsScheduler()
{
    if (FDaemon && FDaemon->state() != QProcess::NotRunning) {
        FDaemon->terminate();
        if (!FDaemon->waitForFinished(5000)) {
            FDaemon->kill();
            FDaemon->waitForFinished(5000);
        }
    }
    if (FDaemon) {
        RestoreEnv("CUPS_SERVERROOT", FServerRoot);
        RestoreEnv("HOME", FHome);
    }
}

bool TCupsScheduler::Start()
{
    const QString cupsd = QStandardPaths::findExecutable(QStringLiteral("cupsd"), {QStringLiteral("/usr/sbin"),
                                                                                  QStringLiteral("/sbin")});
    if (cupsd.isEmpty()) {
        FError = QStringLiteral("cupsd not found (the cups package is missing)");
        return false;
    }
    if (QStandardPaths::findExecutable(QStringLiteral("lpadmin"), {QStringLiteral("/usr/sbin")}).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("lpstat")).isEmpty()) {
        FError = QStringLiteral("lpadmin or lpstat not found (cups-client is missing)");
        return false;
    }
    if (!FDir.isValid()) {
        FError = QStringLiteral("no scratch folder: ") + FDir.errorString();
        return false;
    }
    const QString d = FDir.path();
    // Run as root, the scheduler runs its filters as the lp user: they read
    // the queues' files below this folder and write in its spool.
    QFile::setPermissions(d, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                 QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    for (const char* sub : {"spool", "spool/tmp", "cache", "state", "log", "out"})
        QDir(d).mkpath(QString::fromLatin1(sub));
    const auto all = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::WriteGroup |
                     QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    QFile::setPermissions(d + QStringLiteral("/spool/tmp"), all);
    QFile::setPermissions(d + QStringLiteral("/out"), all);

    const QString socket = d + QStringLiteral("/cups.sock");
    const QString conf = QStringLiteral("Listen %1\n"
                                        "LogLevel info\n"
                                        // Every request is logged: a print's
                                        // requests are counted there.
                                        "AccessLogLevel all\n"
                                        "MaxLogSize 0\n"
                                        "Browsing No\n"
                                        "WebInterface No\n"
                                        "DefaultAuthType None\n"
                                        "PreserveJobHistory Yes\n"
                                        "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                        "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n"
                                        "</Policy>\n"
                                        // A queue of this policy takes a job
                                        // only from a user who gives a
                                        // password.
                                        "<Policy password>\n"
                                        "  <Limit Create-Job Print-Job Print-URI Validate-Job Send-Document Send-URI>\n"
                                        "    AuthType Basic\n    Require valid-user\n    Order deny,allow\n"
                                        "  </Limit>\n"
                                        "  <Limit All>\n    Order deny,allow\n  </Limit>\n"
                                        "</Policy>\n")
                             .arg(socket);
    QString files = QStringLiteral("ServerRoot %1\n"
                                   "RequestRoot %1/spool\n"
                                   "TempDir %1/spool/tmp\n"
                                   "CacheDir %1/cache\n"
                                   "StateDir %1/state\n"
                                   "AccessLog %1/log/access_log\n"
                                   "ErrorLog %1/log/error_log\n"
                                   "PageLog %1/log/page_log\n"
                                   "FileDevice Yes\n"
                                   // A client on the domain socket is not
                                   // taken as its user without a password.
                                   "PeerCred Off\n")
                        .arg(d);
    // The scheduler's programs with the test's own device beside them.
    const QString serverBin = SystemServerBin();
    if (!serverBin.isEmpty() && MakeServerBin(d, serverBin))
        files += QStringLiteral("ServerBin %1/bin\n").arg(d);
    // The scheduler refuses to run its filters as root.
    if (geteuid() == 0)
        files += QStringLiteral("User lp\nGroup lp\nSystemGroup root\n");
    if (!WriteText(d + QStringLiteral("/cupsd.conf"), conf) ||
        !WriteText(d + QStringLiteral("/cups-files.conf"), files)) {
        FError = QStringLiteral("cannot write the scheduler's configuration in ") + d;
        return false;
    }

    // Set before the first question to CUPS: the client keeps the server it
    // found first.
    qputenv("CUPS_SERVER", socket.toLocal8Bit());
    // The client's settings and the instances (lpoptions) are read and
    // written in the scratch folder, not the machine's or the user's.
    FServerRoot = SavedEnv("CUPS_SERVERROOT");
    FHome = SavedEnv("HOME");
    qputenv("CUPS_SERVERROOT", d.toLocal8Bit());
    qputenv("HOME", d.toLocal8Bit());

    FDaemon = std::make_unique<QProcess>();
    FDaemon->setProcessChannelMode(QProcess::MergedChannels);
    // The scheduler ends with this program, also when it dies.
    FDaemon->setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
    FDaemon->start(cupsd, {QStringLiteral("-f"), QStringLiteral("-c"), d + QStringLiteral("/cupsd.conf"),
                           QStringLiteral("-s"), d + QStringLiteral("/cups-files.conf")});
    if (!FDaemon->waitForStarted(5000)) {
        FError = QStringLiteral("cupsd did not start: ") + FDaemon->errorString();
        return false;
    }
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 10000) {
        if (QFile::exists(socket)) {
            QProcess p;
            p.start(QStringLiteral("lpstat"), {QStringLiteral("-r")});
            if (p.waitForFinished(5000) && p.readAllStandardOutput().contains("is running"))
                return true;
        }
        // A scheduler that stopped (a setting it refuses) says why in its log.
        if (FDaemon->waitForFinished(50) || FDaemon->state() == QProcess::NotRunning)
            break;
    }
    FError = QStringLiteral("the scheduler did not answer: ") + QString::fromLocal8Bit(FDaemon->readAll()) +
             Tail(ReadText(d + QStringLiteral("/log/error_log")), 5);
    return false;
}

bool TCupsScheduler::Tool(const QString& Program, const QStringList& Args, QByteArray* Out)
{
    QString exe = QStandardPaths::findExecutable(Program);
    if (exe.isEmpty())
        exe = QStandardPaths::findExecutable(Program, {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
    QProcess p;
    p.start(exe.isEmpty() ? Program : exe, Args);
    if (!p.waitForFinished(20000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        ADD_FAILURE() << (Program + QLatin1Char(' ') + Args.join(QLatin1Char(' '))).toStdString()
                      << " failed: " << p.readAllStandardError().toStdString();
        p.kill();
        p.waitForFinished(2000);
        return false;
    }
    if (Out)
        *Out = p.readAllStandardOutput();
    return true;
}

bool TCupsScheduler::AddQueue(const QString& Name, const QList<TCupsPaper>& Papers)
{
    const QString ppd = FDir.path() + QLatin1Char('/') + Name + QStringLiteral(".ppd");
    if (!WriteText(ppd, Ppd(Name, Papers))) {
        ADD_FAILURE() << "cannot write " << ppd.toStdString();
        return false;
    }
    return Tool(QStringLiteral("lpadmin"), {QStringLiteral("-p"), Name, QStringLiteral("-E"), QStringLiteral("-v"),
                                            QStringLiteral("file:") + OutputFile(Name), QStringLiteral("-P"), ppd});
}

bool TCupsScheduler::Reject(const QString& Name, const QString& Reason)
{
    return Tool(QStringLiteral("cupsreject"), {QStringLiteral("-r"), Reason, Name});
}

QString TCupsScheduler::OutputFile(const QString& Name) const
{
    return FDir.path() + QStringLiteral("/out/") + Name + QStringLiteral(".pdf");
}

QStringList TCupsScheduler::Jobs(const QString& Name)
{
    QStringList args{QStringLiteral("-W"), QStringLiteral("all"), QStringLiteral("-o")};
    if (!Name.isEmpty())
        args << Name;
    QByteArray out;
    if (!Tool(QStringLiteral("lpstat"), args, &out))
        return {};
    return QString::fromLocal8Bit(out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

bool TCupsScheduler::RemoveQueue(const QString& Name)
{
    return Tool(QStringLiteral("lpadmin"), {QStringLiteral("-x"), Name});
}

bool TCupsScheduler::CancelAll(const QString& Name)
{
    return Tool(QStringLiteral("cancel"), {QStringLiteral("-a"), Name});
}

bool TCupsScheduler::Pause()
{
    return FDaemon && FDaemon->processId() > 0 && ::kill(pid_t(FDaemon->processId()), SIGSTOP) == 0;
}

bool TCupsScheduler::Resume()
{
    return FDaemon && FDaemon->processId() > 0 && ::kill(pid_t(FDaemon->processId()), SIGCONT) == 0;
}

QStringList TCupsScheduler::Requests() const
{
    return ReadText(FDir.path() + QStringLiteral("/log/access_log")).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

bool TCupsScheduler::WaitIdle(const QString& Name, int TimeoutMs)
{
    QElapsedTimer t;
    t.start();
    do {
        QByteArray out;
        if (!Tool(QStringLiteral("lpstat"), {QStringLiteral("-o"), Name}, &out))
            return false;
        if (out.trimmed().isEmpty())
            return true;
        QThread::msleep(50);
    } while (t.elapsed() < TimeoutMs);
    return false;
}

QStringList TCupsScheduler::LoggedMedia(const QString& Name)
{
    // "queue user job [date] total pages billing host title media sides"
    QStringList media;
    for (const QString& line : ReadText(FDir.path() + QStringLiteral("/log/page_log")).split(QLatin1Char('\n'))) {
        const QStringList f = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (f.size() >= 3 && f.first() == Name)
            media << f.at(f.size() - 2);
    }
    return media;
}

QString TCupsScheduler::Device(const QString& Name, int Seconds) const
{
    QString uri = QStringLiteral("kaltest:") + OutputFile(Name);
    if (Seconds > 0)
        uri += QStringLiteral("?sleep=%1").arg(Seconds);
    return uri;
}

bool TCupsScheduler::AddRawQueue(const QString& Name)
{
    return Tool(QStringLiteral("lpadmin"), {QStringLiteral("-p"), Name, QStringLiteral("-E"), QStringLiteral("-v"),
                                            Device(Name), QStringLiteral("-m"), QStringLiteral("raw")});
}

bool TCupsScheduler::AddSleepingQueue(const QString& Name, const QList<TCupsPaper>& Papers, int Seconds)
{
    const QString ppd = FDir.path() + QLatin1Char('/') + Name + QStringLiteral(".ppd");
    if (!WriteText(ppd, Ppd(Name, Papers))) {
        ADD_FAILURE() << "cannot write " << ppd.toStdString();
        return false;
    }
    return Tool(QStringLiteral("lpadmin"), {QStringLiteral("-p"), Name, QStringLiteral("-E"), QStringLiteral("-v"),
                                            Device(Name, Seconds), QStringLiteral("-P"), ppd});
}

bool TCupsScheduler::AddClass(const QString& Name, const QStringList& Members)
{
    for (const QString& m : Members)
        if (!Tool(QStringLiteral("lpadmin"), {QStringLiteral("-p"), m, QStringLiteral("-c"), Name}))
            return false;
    return Tool(QStringLiteral("cupsenable"), {Name}) && Tool(QStringLiteral("cupsaccept"), {Name});
}

bool TCupsScheduler::AddInstance(const QString& Queue, const QString& Instance, const QStringList& Options)
{
    return SetUserOptions(Queue + QLatin1Char('/') + Instance, Options);
}

bool TCupsScheduler::SetUserOptions(const QString& Printer, const QStringList& Options)
{
    QStringList args{QStringLiteral("-p"), Printer};
    for (const QString& o : Options)
        args << QStringLiteral("-o") << o;
    return Tool(QStringLiteral("lpoptions"), args);
}

bool TCupsScheduler::SetUserDefault(const QString& Printer, const QStringList& Options)
{
    QStringList args{QStringLiteral("-d"), Printer};
    for (const QString& o : Options)
        args << QStringLiteral("-o") << o;
    return Tool(QStringLiteral("lpoptions"), args);
}

bool TCupsScheduler::ClearUserOptions(const QString& Printer)
{
    return Tool(QStringLiteral("lpoptions"), {QStringLiteral("-x"), Printer});
}

std::map<QString, QString> TCupsScheduler::LastJobAttributes(const QString& Queue)
{
    std::map<QString, QString> attrs;
    const QStringList jobs = Jobs(Queue);
    if (jobs.isEmpty())
        return attrs;
    // "Queue-<id> user size date"
    const int id = jobs.last().section(QLatin1Char(' '), 0, 0).section(QLatin1Char('-'), -1).toInt();
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(), "/jobs/%d", id);
    ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "all");
    ipp_t* response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
    if (!response || ippGetStatusCode(response) >= IPP_STATUS_REDIRECTION_OTHER_SITE)
        ADD_FAILURE() << "the attributes of job " << id << ": " << cupsLastErrorString();
    for (ipp_attribute_t* a = response ? ippFirstAttribute(response) : nullptr; a; a = ippNextAttribute(response)) {
        if (!ippGetName(a) || ippGetGroupTag(a) != IPP_TAG_JOB)
            continue;
        char value[2048];
        ippAttributeString(a, value, sizeof value);
        attrs[QString::fromUtf8(ippGetName(a))] = QString::fromUtf8(value);
    }
    ippDelete(response);
    return attrs;
}

bool TCupsScheduler::SetDefault(const QString& Name)
{
    return Tool(QStringLiteral("lpadmin"), {QStringLiteral("-d"), Name});
}

bool TCupsScheduler::RequirePassword(const QString& Name)
{
    return Tool(QStringLiteral("lpadmin"),
                {QStringLiteral("-p"), Name, QStringLiteral("-o"), QStringLiteral("printer-op-policy=password")});
}

QString TCupsScheduler::UserOptions() const
{
    return ReadText(FDir.path() + QStringLiteral("/.cups/lpoptions"));
}

bool TCupsScheduler::WriteUserOptions(const QString& Text)
{
    const QString dir = FDir.path() + QStringLiteral("/.cups");
    const QString path = dir + QStringLiteral("/lpoptions");
    if (Text.isEmpty()) {
        if (QFile::exists(path) && !QFile::remove(path)) {
            ADD_FAILURE() << "cannot remove " << path.toStdString();
            return false;
        }
        return true;
    }
    if (!QDir().mkpath(dir) || !WriteText(path, Text)) {
        ADD_FAILURE() << "cannot write " << path.toStdString();
        return false;
    }
    return true;
}

QString TCupsScheduler::PortraitDocument()
{
    const QString path = FDir.path() + QStringLiteral("/portrait.pdf");
    if (QFile::exists(path))
        return path;
    // One A4 page upright with a line of text at its top left.
    const QByteArray text = "BT /F1 24 Tf 72 760 Td (Upright) Tj ET";
    const QList<QByteArray> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R "
        "/Resources << /Font << /F1 5 0 R >> >> >>",
        "<< /Length " + QByteArray::number(text.size()) + " >>\nstream\n" + text + "\nendstream",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    };
    QByteArray pdf = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (qsizetype i = 0; i < objects.size(); ++i) {
        offsets << pdf.size();
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (qsizetype o : offsets)
        pdf += QByteArray::number(o).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           QByteArray::number(xref) + "\n%%EOF\n";
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(pdf) != pdf.size()) {
        ADD_FAILURE() << "cannot write " << path.toStdString();
        return QString();
    }
    return path;
}

QString TCupsScheduler::Lp(const QString& Printer, const QString& File, const QStringList& Options, QString* Error)
{
    QStringList args;
    if (!Printer.isEmpty())
        args << QStringLiteral("-d") << Printer;
    for (const QString& o : Options)
        args << QStringLiteral("-o") << o;
    args << File;
    QProcess p;
    p.start(QStringLiteral("lp"), args);
    const bool ok = p.waitForFinished(20000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    const QString out = QString::fromLocal8Bit(p.readAllStandardOutput());
    if (Error)
        *Error = ok ? QString() : QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
    if (!ok)
        return QString();
    // "request id is <queue>-<id> (1 file(s))"
    const QString id = out.section(QStringLiteral("request id is "), 1).section(QLatin1Char(' '), 0, 0);
    return id.section(QLatin1Char('-'), 0, -2);
}

namespace {
TCupsScheduler* gShared = nullptr;
bool gSharedTried = false;
QString gSharedError;

// Ends the shared scheduler after the program's last test.
class TSharedEnd : public testing::Environment {
    void TearDown() override
    {
        delete gShared;
        gShared = nullptr;
    }
};
} // namespace

TCupsScheduler* SharedCupsScheduler(QString& Error)
{
    if (!gSharedTried) {
        gSharedTried = true;
        testing::AddGlobalTestEnvironment(new TSharedEnd);
        gShared = new TCupsScheduler;
        if (!gShared->Start()) {
            gSharedError = gShared->Error();
            delete gShared;
            gShared = nullptr;
        }
    }
    Error = gSharedError;
    return gShared;
}

} // namespace KalTest
