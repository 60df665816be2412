#include "windows/InfoUnit.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QUrl>

namespace {

// One label of the window: its place, text and look.
struct TInfoLabel {
    const char* Name;
    int Left, Top;
    const char* Text;
    int PixelSize;
    bool Bold;
};

const TInfoLabel InfoLabels[] = {
    {"Label1", 16, 16, "Lyrikey", 21, true},        {"Label2", 24, 52, "Version", 16, false},
    {"Label4", 112, 52, ProgramVersion, 16, false}, {"Label11", 24, 76, "LastUpdate", 16, false},
    {"Label12", 112, 76, "2013/08/10", 16, false},  {"Label3", 24, 100, "Product", 16, false},
    {"Label5", 112, 100, "2013/08/10", 16, false},  {"Label6", 24, 132, "Author", 16, true},
    {"Label7", 88, 132, "有志", 16, true},          {"Label10", 152, 132, "(HomePage)", 16, true},
};

} // namespace

TInfoForm::TInfoForm(QWidget* AOwner, const QString& AHomePage)
    : QDialog(AOwner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint),
      FHomePage(AHomePage) {
    BuildForm();
}

TInfoForm::~TInfoForm() = default;

void TInfoForm::BuildForm() {
    setObjectName(QStringLiteral("InfoForm"));
    setWindowTitle(QStringLiteral("バージョン情報"));
    setModal(false);
    // The face the window was laid out for, else a proportional Japanese face of
    // about its width, so that the texts keep to their places.
    QFont formFont;
    formFont.setFamilies({QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("MS PGothic"),
                          QStringLiteral("IPAPGothic"), QStringLiteral("Noto Sans CJK JP"),
                          QStringLiteral("VL PGothic")});
    formFont.setPixelSize(12);
    setFont(formFont);
    setFixedSize(259, 226);

    for (const TInfoLabel& l : InfoLabels) {
        auto* label = new QLabel(QString::fromUtf8(l.Text), this);
        label->setObjectName(QLatin1String(l.Name));
        QFont font = formFont;
        font.setPixelSize(l.PixelSize);
        font.setBold(l.Bold);
        label->setFont(font);
        label->move(l.Left, l.Top);
        label->adjustSize();
        if (qstrcmp(l.Name, "Label10") == 0)
            Label10 = label;
    }
    QFont linkFont = Label10->font();
    linkFont.setUnderline(true);
    Label10->setFont(linkFont);
    QPalette linkPalette = Label10->palette();
    linkPalette.setColor(QPalette::WindowText, Qt::blue);
    Label10->setPalette(linkPalette);
    Label10->setCursor(Qt::PointingHandCursor);
    Label10->installEventFilter(this);

    Button1 = new QPushButton(QStringLiteral("OK"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(138, 172, 89, 34);
    // Enter presses OK wherever the focus is.
    Button1->setDefault(true);
    Button1->setAutoDefault(true);
    connect(Button1, &QPushButton::clicked, this, &TInfoForm::Button1Click);

    // Centred on the screen.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TInfoForm::Button1Click() {
    close();
}

void TInfoForm::Label10Click() {
    // The browser is started without waiting; what it does is not reported.
    QDesktopServices::openUrl(QUrl(FHomePage));
}

bool TInfoForm::eventFilter(QObject* AWatched, QEvent* AEvent) {
    if (AWatched == Label10 && AEvent->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(AEvent)->button() == Qt::LeftButton &&
        Label10->rect().contains(static_cast<QMouseEvent*>(AEvent)->position().toPoint())) {
        Label10Click();
        return true;
    }
    return QDialog::eventFilter(AWatched, AEvent);
}

void TInfoForm::showEvent(QShowEvent* AEvent) {
    QDialog::showEvent(AEvent);
    KeepTopmost();
}

void TInfoForm::KeepTopmost() {
    // The window stays in the always-on-top band; being shown puts it above the
    // others there, the strip included.
    raise();
}
