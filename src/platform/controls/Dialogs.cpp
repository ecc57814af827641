#include "platform/controls/Dialogs.h"

#include "platform/windowsystem/CompositorSizes.h"
#include "platform/controls/FormHost.h"
#include "platform/controls/KeyboardRouting.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>

namespace {
TDialogScript* gScript = nullptr;

// A person can answer only where there is a screen; a headless run without a
// script takes the default answer rather than wait forever.
bool CanAskAPerson() { return PersonCanSee(); }

struct ButtonInfo {
    TMsgDlgBtn Btn;
    int Result;
    const char* Caption;
};
// Display order and results of the message dialog's buttons.
constexpr ButtonInfo kButtons[] = {
    {mbYes, mrYes, "&Yes"},       {mbNo, mrNo, "&No"},
    {mbOK, mrOk, "OK"},           {mbCancel, mrCancel, "Cancel"},
    {mbAbort, mrAbort, "&Abort"}, {mbRetry, mrRetry, "&Retry"},
    {mbIgnore, mrIgnore, "&Ignore"}, {mbAll, mrAll, "&All"},
    {mbNoToAll, mrNoToAll, "N&o to All"}, {mbYesToAll, mrYesToAll, "Yes to &All"},
    {mbHelp, mrHelp, "&Help"},    {mbClose, mrClose, "&Close"},
};

const char* CaptionOfResult(int result) {
    for (const auto& b : kButtons)
        if (b.Result == result) return b.Caption;
    return "OK";
}

QString TypeCaption(TMsgDlgType type) {
    switch (type) {
    case mtWarning: return QStringLiteral("Warning");
    case mtError: return QStringLiteral("Error");
    case mtInformation: return QStringLiteral("Information");
    case mtConfirmation: return QStringLiteral("Confirm");
    default: return QCoreApplication::applicationName();
    }
}

QList<int> MessageBoxResults(unsigned flags) {
    switch (flags & 0xF) {
    case MB_OKCANCEL: return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE: return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL: return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO: return {IDYES, IDNO};
    case MB_RETRYCANCEL: return {IDRETRY, IDCANCEL};
    default: return {IDOK};
    }
}

TMsgDlgType TypeOfFlags(unsigned flags) {
    switch (flags & 0xF0) {
    case MB_ICONERROR: return mtError;
    case MB_ICONQUESTION: return mtConfirmation;
    case MB_ICONWARNING: return mtWarning;
    case MB_ICONINFORMATION: return mtInformation;
    default: return mtCustom;
    }
}

int AskPerson(const TDialogRecord& rec, int defaultIndex) {
    const std::unique_ptr<QMessageBox> box = CreateMessageBox(rec, defaultIndex);
    // Kept over the window it speaks for; its size is its own.
    GiveOwnerWindow(box.get());
    FollowCompositorSizes(box.get());
    // Modal; shown aside while the person works in another program.
    RunModalBox(box.get());
    // The window it was kept over takes the keyboard back at once.
    DialogClosed(box.get());
    return MessageBoxAnswer(*box, rec);
}

int Show(TDialogRecord rec, int defaultIndex) {
    if (gScript) {
        rec.Result = gScript->NextAnswer().value_or(
            rec.Buttons.value(defaultIndex, rec.Buttons.value(0, mrOk)));
        gScript->Shown << rec;
        return rec.Result;
    }
    if (CanAskAPerson()) return AskPerson(rec, defaultIndex);
    return rec.Buttons.value(defaultIndex, rec.Buttons.value(0, mrOk));
}

// The patterns of one filter entry, in order ("*.a;*.b" and "*.a *.b" alike).
QStringList FilterPatterns(const QString& patterns) {
    static const QRegularExpression separators(QStringLiteral("[;\\s]+"));
    return patterns.split(separators, Qt::SkipEmptyParts);
}

QString ShowFile(TDialogRecord rec) {
    if (gScript) {
        rec.FileName = gScript->NextFile().value_or(QString());
        rec.Result = rec.FileName.isEmpty() ? mrCancel : mrOk;
        gScript->Shown << rec;
        return rec.FileName;
    }
    if (!CanAskAPerson()) return QString();
    const QString filter = ToolkitFilter(rec.Filter);
    const QString start = rec.FileName.isEmpty() ? rec.InitialDir : rec.InitialDir + QLatin1Char('/') + rec.FileName;
    switch (rec.Kind) {
    case TDialogKind::OpenFile:
        return QFileDialog::getOpenFileName(ActiveFormWindow(), rec.Caption, start, filter);
    case TDialogKind::SaveFile:
        // The toolkit's dialog asks nothing of its own before an existing
        // name: whether and what to ask is the caller's (TSaveDialog's
        // overwrite prompt, or the caller's own question).
        return QFileDialog::getSaveFileName(ActiveFormWindow(), rec.Caption, start, filter,
                                            nullptr, QFileDialog::DontConfirmOverwrite);
    default:
        return QFileDialog::getExistingDirectory(ActiveFormWindow(), rec.Caption, rec.InitialDir);
    }
}
}  // namespace

QString ToolkitFilter(const QString& filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList entries;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        const QString label = parts[i].trimmed();
        const QStringList patterns = FilterPatterns(parts[i + 1]);
        const qsizetype open = label.lastIndexOf(QLatin1Char('('));
        const bool named = open >= 0 && label.endsWith(QLatin1Char(')')) &&
                           FilterPatterns(label.mid(open + 1, label.size() - open - 2)) == patterns;
        // The toolkit reads the patterns in the last brackets as separated
        // by blanks: a label naming its own patterns shows them once, in
        // that form; any other label is followed by its patterns.
        const QString head = named ? label.left(open) : label + QLatin1Char(' ');
        entries << head + QLatin1Char('(') + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return entries.join(QStringLiteral(";;"));
}

std::unique_ptr<QMessageBox> CreateMessageBox(const TDialogRecord& rec, int defaultIndex) {
    auto box = std::make_unique<QMessageBox>();
    box->setWindowTitle(rec.Caption);
    box->setText(rec.Text);
    switch (rec.Type) {
    case mtWarning: box->setIcon(QMessageBox::Warning); break;
    case mtError: box->setIcon(QMessageBox::Critical); break;
    case mtInformation: box->setIcon(QMessageBox::Information); break;
    case mtConfirmation: box->setIcon(QMessageBox::Question); break;
    default: break;
    }
    QList<QPushButton*> pushes;
    for (int r : rec.Buttons)
        pushes << box->addButton(QString::fromUtf8(CaptionOfResult(r)).remove(QLatin1Char('&')),
                                 QMessageBox::AcceptRole);
    if (defaultIndex >= 0 && defaultIndex < pushes.size()) box->setDefaultButton(pushes[defaultIndex]);
    // Escape and the close box answer Cancel where there is one, or the only
    // button. A box of Yes and No has neither: it cannot be closed without
    // an answer (a caller comparing with No must never see Cancel).
    const int cancel = int(rec.Buttons.indexOf(mrCancel));
    if (cancel >= 0)
        box->setEscapeButton(pushes[cancel]);
    else if (pushes.size() == 1)
        box->setEscapeButton(pushes.first());
    return box;
}

int MessageBoxAnswer(const QMessageBox& box, const TDialogRecord& rec) {
    const auto* clicked = qobject_cast<const QPushButton*>(box.clickedButton());
    const QList<QAbstractButton*> buttons = box.buttons();
    for (int i = 0; i < rec.Buttons.size() && i < buttons.size(); ++i)
        if (buttons[i] == clicked) return rec.Buttons[i];
    // Closed without a click (the toolkit ended the loop): the answer that
    // changes nothing.
    if (rec.Buttons.contains(mrCancel)) return mrCancel;
    if (rec.Buttons.contains(mrNo)) return mrNo;
    return rec.Buttons.value(0, mrOk);
}

int TDialogScript::Count(TDialogKind kind) const {
    int n = 0;
    for (const auto& r : Shown) n += r.Kind == kind ? 1 : 0;
    return n;
}

std::optional<int> TDialogScript::NextAnswer() {
    if (FAnswers.empty()) return std::nullopt;
    int v = FAnswers.front();
    FAnswers.pop_front();
    return v;
}

std::optional<QString> TDialogScript::NextFile() {
    if (FFiles.empty()) return std::nullopt;
    QString v = FFiles.front();
    FFiles.pop_front();
    return v;
}

std::optional<TDialogScript::ModalStep> TDialogScript::NextModal() {
    if (FModal.empty()) return std::nullopt;
    ModalStep v = std::move(FModal.front());
    FModal.pop_front();
    return v;
}

void InstallDialogScript(TDialogScript* script) { gScript = script; }
TDialogScript* DialogScript() { return gScript; }

QList<int> MsgDlgResults(TMsgDlgButtons buttons) {
    QList<int> results;
    for (const auto& b : kButtons)
        if (buttons & (1u << b.Btn)) results << b.Result;
    return results;
}

int MessageDlg(const QString& msg, TMsgDlgType type, TMsgDlgButtons buttons, int) {
    TDialogRecord rec;
    rec.Caption = TypeCaption(type);
    rec.Text = msg;
    rec.Type = type;
    rec.Buttons = MsgDlgResults(buttons);
    if (rec.Buttons.isEmpty()) rec.Buttons << mrOk;
    return Show(rec, 0);
}

void ShowMessage(const QString& msg) {
    TDialogRecord rec;
    rec.Caption = QCoreApplication::applicationName();
    rec.Text = msg;
    rec.Buttons << mrOk;
    Show(rec, 0);
}

int MessageBox(const QString& text, const QString& caption, unsigned flags) {
    TDialogRecord rec;
    rec.Caption = caption;
    rec.Text = text;
    rec.Type = TypeOfFlags(flags);
    rec.Buttons = MessageBoxResults(flags);
    return Show(rec, static_cast<int>((flags >> 8) & 0xF));
}

QString PromptOpenFile(const QString& title, const QString& filter, const QString& initialDir,
                       const QString& fileName) {
    TDialogRecord rec{TDialogKind::OpenFile, title, {}, mtCustom, {}, filter, initialDir, fileName, 0};
    return ShowFile(rec);
}

QString PromptSaveFile(const QString& title, const QString& filter, const QString& initialDir,
                       const QString& fileName) {
    TDialogRecord rec{TDialogKind::SaveFile, title, {}, mtCustom, {}, filter, initialDir, fileName, 0};
    return ShowFile(rec);
}

QString PromptFolder(const QString& title, const QString& initialDir) {
    TDialogRecord rec{TDialogKind::Folder, title, {}, mtCustom, {}, {}, initialDir, {}, 0};
    return ShowFile(rec);
}

bool TOpenDialog::Execute() {
    const QString chosen = PromptOpenFile(Title, Filter, InitialDir, FileName);
    if (chosen.isEmpty()) return false;
    FileName = chosen;
    return true;
}

bool TSaveDialog::Execute() {
    QString dir = InitialDir;
    QString proposed = FileName;
    for (;;) {
        QString chosen = PromptSaveFile(Title, Filter, dir, proposed);
        if (chosen.isEmpty()) return false;
        // A name typed without an extension gets the default one.
        if (!DefaultExt.isEmpty() && !chosen.section(QLatin1Char('/'), -1).contains(QLatin1Char('.')))
            chosen += QLatin1Char('.') + DefaultExt;
        // The question names the file that would be replaced: the name with
        // its extension added, as it will be written.
        const QFileInfo file(chosen);
        if ((Options & OpenOptions({ofOverwritePrompt})) && file.exists() && !file.isDir()) {
            TDialogRecord rec;
            rec.Caption = QStringLiteral("Confirm Save As");
            rec.Text = QStringLiteral("%1 already exists.\nDo you want to replace it?").arg(file.fileName());
            rec.Type = mtWarning;
            rec.Buttons = {mrYes, mrNo};
            // No, the answer that keeps the file, unless the person says Yes.
            if (Show(rec, 1) != mrYes) {
                dir = file.path();
                proposed = file.fileName();
                continue;
            }
        }
        FileName = chosen;
        return true;
    }
}

bool SelectDirectory(const QString& caption, const QString& root, QString& directory) {
    const QString chosen = PromptFolder(caption, directory.isEmpty() ? root : directory);
    if (chosen.isEmpty()) return false;
    directory = chosen;
    return true;
}
