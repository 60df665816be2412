/*
 * Lets the user arrange the strip's texts by hand, using sample labels laid over the drawing
 * surface. The constructor builds the tools and labels once, hidden. Enter turns the stored
 * positions into label places, the event filter passes mouse events on the labels to the drag and
 * dialog handlers, and Leave turns the places back into positions. The sample table, FLabels and
 * FFonts share one index. Both conversions must run while the tool panel is shown, because it
 * shifts the surface that the positions are relative to.
 */
#include "app/LayoutModeUnit.h"

#include "app/FontMapUnit.h"
#include "app/MovePanelUnit.h"
#include "app/StripUnit.h"
#include "app/TimedStripUnit.h"
#include "windows/DialogUnit.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QMouseEvent>
#include <QPushButton>

namespace {

const QString PictureFilter = QStringLiteral("画像ファイル|*.gif;*.png;*.jpg;*.jpeg;*.bmp");
// The digits the combo and count labels show before the text that their
// position anchors.
const QString SampleDigits = QStringLiteral("999");
// The text whose height puts the romaji under the reading line.
const QString LineSample = QStringLiteral("あ");

} // namespace

// How a sample label's place relates to its text item's position in the settings.
enum class TAnchor {
    TopLeft,     // the position is the label's top-left corner
    BottomRight, // the position is the label text's bottom-right corner
    AfterDigits, // the position is where the label's text goes on after "999"
    Follows,     // no position: the label stands under the reading line's label
};

// One row of the sample table; Name becomes the label's object name and Text, in UTF-8, is what it
// shows.
struct TLayoutMode::TSample {
    const char* Name;
    const char* Text;
    TAnchor Anchor;
    TTextItem Item; // the text item whose position and font the label shows
};

// In the order the labels are placed: the romaji follows the reading line.
const std::array<TLayoutMode::TSample, TLayoutMode::SampleCount>& TLayoutMode::Samples() {
    // A row's place here is also its index in FLabels and FFonts. The array takes its size from
    // SampleCount, so a missing row would still compile and leave null strings at the end.
    static const std::array<TSample, SampleCount> samples = {{
        {"Label1", "シャボン玉とんだ　屋根までとんだ", TAnchor::TopLeft, TTextItem::Word},
        {"Label2", "しゃぼんだまとんだ やねまでとんだ", TAnchor::TopLeft, TTextItem::Kana},
        {"Label3", "99999999", TAnchor::BottomRight, TTextItem::Score},
        {"Label4", "SY", TAnchor::Follows, TTextItem::Input},
        {"Label5", "999 Combo!!", TAnchor::AfterDigits, TTextItem::Combo},
        {"Label6", "999 Success", TAnchor::AfterDigits, TTextItem::Success},
        {"Label7", "999 Miss", TAnchor::AfterDigits, TTextItem::Miss},
        {"TimeLabel", TimeSample, TAnchor::TopLeft, TTextItem::Time},
        {"CountLabel", "3", TAnchor::TopLeft, TTextItem::Count},
        {"SpeedLabel", "312 打鍵/分　4.2 かな/秒", TAnchor::TopLeft, TTextItem::Speed},
        {"AccuracyLabel", "正確率 98.2%", TAnchor::TopLeft, TTextItem::Accuracy},
        {"LineLabel", "12 / 34 行", TAnchor::TopLeft, TTextItem::Line},
        {"GuideLabel", "SYABONDAMATONNDA", TAnchor::TopLeft, TTextItem::Guide},
    }};
    return samples;
}

namespace {

// These two indexes must be changed along with the table when its rows move; placing and dragging
// rely on them.
constexpr int ReadingLabel = 1; // Label2's index
constexpr int RomajiLabel = 3;  // Label4's index

} // namespace

// The panel becomes the parent and so deletes the mode with itself. The panel's mouse callback is
// handed on to the tool panel and not kept here.
TLayoutMode::TLayoutMode(TConfig* AConfig, QWidget* APanel, QWidget* ASurface,
                         std::function<void()> AOnBackImage,
                         std::function<void(QMouseEvent*)> AOnPanelMouse)
    : QObject(APanel), FConfig(AConfig), FPanel(APanel), FSurface(ASurface),
      FOnBackImage(std::move(AOnBackImage)) {
    BuildTools(std::move(AOnPanelMouse));
    BuildLabels();
}

TLayoutMode::~TLayoutMode() = default;

QWidget* TLayoutMode::ToolPanel() const {
    return Panel3;
}

void TLayoutMode::BuildTools(std::function<void(QMouseEvent*)> AOnPanelMouse) {
    Panel3 = new TMovePanel(std::move(AOnPanelMouse), FPanel);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    Panel3->setFixedHeight(ToolPanelHeight);
    auto* layout = new QHBoxLayout(Panel3);
    // One pixel above and below the 25-pixel button makes up the 27 of ToolPanelHeight.
    layout->setContentsMargins(0, 1, 0, 1);
    layout->setSpacing(0);
    Button1 = new QPushButton(QStringLiteral("背景変更"), Panel3);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setFixedSize(88, 25);
    Button1->setFocusPolicy(Qt::NoFocus);
    connect(Button1, &QPushButton::clicked, this, &TLayoutMode::Button1Click);
    Label8 = new QLabel(QStringLiteral("　　エフェクト "), Panel3);
    Label8->setObjectName(QStringLiteral("Label8"));
    Label8->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
    ComboBox1 = new QComboBox(Panel3);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setFixedWidth(145);
    ComboBox1->setMaxVisibleItems(20);
    // Takes the keyboard when clicked but is not reached with Tab.
    ComboBox1->setFocusPolicy(Qt::ClickFocus);
    layout->addWidget(Button1);
    layout->addWidget(Label8);
    layout->addWidget(ComboBox1);
    layout->addStretch(1);
    Panel3->hide();
}

// The labels are children of the panel, not of the surface, so their coordinates include the
// surface's offset. They stay hidden until Enter.
void TLayoutMode::BuildLabels() {
    for (int i = 0; i < SampleCount; ++i) {
        auto* label = new QLabel(QString::fromUtf8(Samples()[i].Text), FPanel);
        label->setObjectName(QLatin1String(Samples()[i].Name));
        // The text's cell fills the label from its top-left corner, as on the strip.
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label->setContentsMargins(0, 0, 0, 0);
        label->setTextFormat(Qt::PlainText);
        // The mouse events of the labels come to eventFilter first, which spares a label class of
        // its own.
        label->installEventFilter(this);
        label->hide();
        FLabels[i] = label;
    }
}

// The surface's offset within the panel. Enter adds it to the stored positions and Leave subtracts
// it: with the surface at y 27, a stored Y of 10 puts the label at 37, and 37 - 27 gives 10 again.
QPoint TLayoutMode::SurfaceOrigin() const {
    return FSurface->pos();
}

// Returns -1 for a label that is not in the table, which eventFilter takes as a sign to leave the
// event alone.
int TLayoutMode::IndexOf(const QLabel* ALabel) const {
    for (int i = 0; i < SampleCount; ++i)
        if (FLabels[i] == ALabel)
            return i;
    return -1;
}

// Records the settings in FFonts, which Leave stores, and then applies them to the label. The
// resize keeps the top-left corner in place, so a new font moves the position that Leave works out
// for a label anchored at its bottom right.
void TLayoutMode::SetLabelFont(int AIndex, const TFontSpec& ASpec) {
    FFonts[AIndex] = ASpec;
    QLabel* label = FLabels[AIndex];
    const QFont font = MakeFont(ASpec);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, MakeColor(ASpec.Color, FPanel->palette()));
    label->setPalette(palette);
    label->resize(TextWidth(font, label->text()), TextHeight(font));
}

// Needs the reading label's font in FFonts and its final place. With that label at y 37 and a text
// height of 20, the romaji goes to y 57 at the same x.
void TLayoutMode::PlaceRomajiLabel() {
    const QLabel* reading = FLabels[ReadingLabel];
    FLabels[RomajiLabel]->move(reading->x(),
                               reading->y() + TextHeight(MakeFont(FFonts[ReadingLabel])));
}

// A second call while the mode is on does nothing; otherwise the window would grow again and
// unsaved label changes would be lost.
void TLayoutMode::Enter() {
    if (FActive)
        return;
    FActive = true;
    QWidget* window = FPanel->window();
    window->resize(window->width(), window->height() + ToolPanelHeight);
    // The match ignores case. An effect that is not in the list gives index -1, which leaves the
    // box without a choice, and Leave then stores an empty name.
    ComboBox1->setCurrentIndex(ComboBox1->findText(FConfig->Effect(), Qt::MatchFixedString));
    Panel3->show();
    // The surface moves down by the tool panel now, not at the next layout pass:
    // the labels are placed relative to where it is.
    if (FPanel->layout())
        FPanel->layout()->activate();

    const QPoint origin = SurfaceOrigin();
    for (int i = 0; i < SampleCount; ++i) {
        const TSample& s = Samples()[i];
        SetLabelFont(i, FConfig->Font(s.Item));
        const QFont font = MakeFont(FFonts[i]);
        const QString text = FLabels[i]->text();
        switch (s.Anchor) {
        case TAnchor::TopLeft:
            FLabels[i]->move(FConfig->X(s.Item) + origin.x(), FConfig->Y(s.Item) + origin.y());
            break;
        // The text's size is taken off to get the top-left corner: a stored X of 700 with a text
        // 80 wide and the origin at 0 puts the label at 620.
        case TAnchor::BottomRight:
            FLabels[i]->move(FConfig->X(s.Item) + origin.x() - TextWidth(font, text),
                             FConfig->Y(s.Item) + origin.y() - TextHeight(font));
            break;
        // The stored X is where the text after the number begins, so the label starts earlier by
        // the width of "999": X 100 with digits 30 wide gives 70.
        case TAnchor::AfterDigits:
            FLabels[i]->move(FConfig->X(s.Item) + origin.x() - TextWidth(font, SampleDigits),
                             FConfig->Y(s.Item) + origin.y());
            break;
        case TAnchor::Follows:
            PlaceRomajiLabel();
            break;
        }
    }
    // Raised because the surface is a sibling of the labels in the panel and could otherwise cover
    // them.
    for (QLabel* label : FLabels) {
        label->show();
        label->raise();
    }
    // The guide starts on the romaji's row: the romaji's sample stays on top,
    // so that its font can still be chosen.
    FLabels[RomajiLabel]->raise();
}

// Reverses the arithmetic of Enter with each label's current font, so an untouched label gives
// back its stored position.
void TLayoutMode::Leave() {
    if (!FActive)
        return;
    FActive = false;
    // Ends a drag that is still under way, so that it does not go on at the next Enter.
    FMove = false;
    // Read before the tool panel is hidden below; after that the surface would have moved up and
    // each stored Y would be off by the panel's height.
    const QPoint origin = SurfaceOrigin();
    for (int i = 0; i < SampleCount; ++i) {
        const TSample& s = Samples()[i];
        const QFont font = MakeFont(FFonts[i]);
        const QLabel* label = FLabels[i];
        switch (s.Anchor) {
        case TAnchor::TopLeft:
            FConfig->SetX(s.Item, label->x() - origin.x());
            FConfig->SetY(s.Item, label->y() - origin.y());
            break;
        case TAnchor::BottomRight:
            // Adds back what Enter took off: a label at 620 with a text 80 wide stores 700.
            FConfig->SetX(s.Item, label->x() + TextWidth(font, label->text()) - origin.x());
            FConfig->SetY(s.Item, label->y() + TextHeight(font) - origin.y());
            break;
        case TAnchor::AfterDigits:
            FConfig->SetX(s.Item, label->x() + TextWidth(font, SampleDigits) - origin.x());
            FConfig->SetY(s.Item, label->y() - origin.y());
            break;
        case TAnchor::Follows:
            break; // its place follows the reading line and is not stored
        }
        FConfig->SetFont(s.Item, FFonts[i]);
    }
    QWidget* window = FPanel->window();
    window->resize(window->width(), window->height() - ToolPanelHeight);
    FConfig->SetEffect(ComboBox1->currentIndex() >= 0 ? ComboBox1->currentText() : QString());
    Panel3->hide();
    for (QLabel* label : FLabels)
        label->hide();
    // The surface takes the tool panel's room back before the next drawing.
    if (FPanel->layout())
        FPanel->layout()->activate();
}

bool TLayoutMode::eventFilter(QObject* AWatched, QEvent* AEvent) {
    const int index = IndexOf(qobject_cast<QLabel*>(AWatched));
    if (index < 0)
        return QObject::eventFilter(AWatched, AEvent);
    QLabel* label = FLabels[index];
    switch (AEvent->type()) {
    case QEvent::MouseButtonPress:
    // Qt reports the second press of a quick pair as a double click; handled as a press, it can
    // start a drag too.
    case QEvent::MouseButtonDblClick:
        Label2MouseDown(label, static_cast<QMouseEvent*>(AEvent));
        return true;
    case QEvent::MouseMove:
        // The romaji label cannot be dragged, as its place follows the reading line, but its
        // presses still get through for the font and colour dialogs.
        if (index != RomajiLabel)
            Label2MouseMove(label, static_cast<QMouseEvent*>(AEvent));
        return true;
    case QEvent::MouseButtonRelease:
        if (index != RomajiLabel)
            Label2MouseUp();
        return true;
    default:
        return QObject::eventFilter(AWatched, AEvent);
    }
}

// The left button starts a drag. Any other button opens a dialog: the colour dialog with Ctrl
// held, the font dialog without it.
void TLayoutMode::Label2MouseDown(QLabel* ALabel, QMouseEvent* AEvent) {
    const int index = IndexOf(ALabel);
    if (AEvent->button() == Qt::LeftButton) {
        if (index != RomajiLabel) {
            FMove = true;
            // The grabbed point is kept in the label's own coordinates, as Label2MouseMove
            // expects.
            FMoveX = int(AEvent->position().x());
            FMoveY = int(AEvent->position().y());
        }
        return;
    }
    if (AEvent->modifiers() & Qt::ControlModifier) {
        const QColor old = MakeColor(FFonts[index].Color, FPanel->palette());
        if (const std::optional<QColor> color = ColorDialog(FPanel->window(), old)) {
            // Only the colour changes in this copy; the other font settings go back as they were.
            // Without a colour from the dialog the label is left alone.
            TFontSpec spec = FFonts[index];
            spec.Color = ColorValue(*color);
            SetLabelFont(index, spec);
        }
        return;
    }
    // A QFont carries no colour, so the old one is passed along with the new font.
    const TFontSpec old = FFonts[index];
    if (const std::optional<QFont> font = FontDialog(FPanel->window(), MakeFont(old)))
        SetLabelFont(index, FontSpecOf(*font, MakeColor(old.Color, FPanel->palette()), old,
                                       FPanel->palette()));
}

// Event positions are relative to the label, which itself moves. Grabbed at x 5 with the label at
// 100, a mouse at 12 moves it to 100 + 12 - 5 = 107, where the same mouse position reads 5 again.
void TLayoutMode::Label2MouseMove(QLabel* ALabel, QMouseEvent* AEvent) {
    if (!FMove)
        return;
    // The grabbed point stays under the mouse.
    ALabel->move(ALabel->x() + int(AEvent->position().x()) - FMoveX,
                 ALabel->y() + int(AEvent->position().y()) - FMoveY);
    if (ALabel == FLabels[ReadingLabel])
        PlaceRomajiLabel();
}

// The release of any button ends the drag, since the button is not looked at.
void TLayoutMode::Label2MouseUp() {
    FMove = false;
}

void TLayoutMode::Button1Click() {
    const QString name = OpenPictureDialog(FPanel->window(), FConfig->BackImg(), PictureFilter);
    if (name.isEmpty())
        return;
    // At once, not when the mode is left.
    FConfig->SetBackImg(name);
    // Called after the new name is in the settings, because the callback loads the picture from
    // there. Calling an empty function would throw, hence the test.
    if (FOnBackImage)
        FOnBackImage();
}
