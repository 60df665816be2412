/*
 * Shows the learned words as a two-column list and forgets the chosen one. The constructor builds
 * the widgets first, since loading may report an error over the window and filling needs the list
 * to exist. FWords holds the words in memory and the list is only a view of it: UpdateList empties
 * the list and fills it again from there, at the start and after a removal.
 */
#include "windows/LearnedWordsFormUnit.h"

#include "windows/DialogUnit.h"
#include "windows/FaceUnit.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

const QString NothingChosen = QStringLiteral("言葉が選択されていません");
// %1 is the word and %2 its reading. Both go in through a single arg call, so a percent sign with
// a digit inside a word is not taken for a placeholder.
const QString ForgetQuestion = QStringLiteral("「%1」の覚えた読み「%2」を消しますか？");

} // namespace

TLearnedWordsForm::TLearnedWordsForm(QWidget* AOwner, const QString& AFileName)
    : QDialog(AOwner), FWords(AFileName) {
    BuildForm();
    // A failed load is reported but does not stop the window; the list then shows whatever FWords
    // holds.
    if (const std::optional<TFileError> Error = FWords.Load())
        MessageDlg(this,
                   QStringLiteral("次のファイルを読み込めませんでした:\n%1: %2")
                       .arg(Error->FileName, Error->Message),
                   TMsgDlgType::mtError, mbOK);
    UpdateList();
}

void TLearnedWordsForm::BuildForm() {
    setObjectName(QStringLiteral("LearnedWordsForm"));
    setWindowTitle(QStringLiteral("覚えた読み"));
    setFont(FormFont(QStringLiteral("Tahoma"), 11));
    resize(300, 320);

    auto* Layout = new QVBoxLayout(this);
    auto* Note = new QLabel(
        QStringLiteral("読みを直して保存した言葉です。読みを埋めるとき、辞書より先に使います。"),
        this);
    Note->setWordWrap(true);
    Layout->addWidget(Note);

    ListView1 = new QTreeWidget(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setRootIsDecorated(false);
    ListView1->setHeaderLabels({QStringLiteral("言葉"), QStringLiteral("読み")});
    ListView1->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    Layout->addWidget(ListView1, 1);

    auto* Buttons = new QHBoxLayout;
    Button1 = new QPushButton(QStringLiteral("忘れる"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setToolTip(QStringLiteral("選んだ言葉の読みを忘れます"));
    Button2 = new QPushButton(QStringLiteral("閉じる"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Buttons->addWidget(Button1);
    Buttons->addStretch(1);
    Buttons->addWidget(Button2);
    Layout->addLayout(Buttons);

    connect(Button1, &QPushButton::clicked, this, &TLearnedWordsForm::Button1Click);
    // Closing saves nothing, because Button1Click calls Save after each removal.
    connect(Button2, &QPushButton::clicked, this, &QDialog::accept);
}

void TLearnedWordsForm::UpdateList() {
    ListView1->clear();
    for (const TLearnedWord& Word : FWords.Words())
        ListView1->addTopLevelItem(new QTreeWidgetItem({Word.Word, Word.Reading}));
}

void TLearnedWordsForm::Button1Click() {
    // Null when the list is empty or no row has become current.
    const QTreeWidgetItem* Item = ListView1->currentItem();
    if (!Item) {
        MessageDlg(this, NothingChosen, TMsgDlgType::mtWarning, mbOK);
        return;
    }
    const QString Word = Item->text(0);
    // The window may be destroyed while the question is open. Self is then null, and no member,
    // FWords included, may be touched.
    const QPointer<TLearnedWordsForm> Self(this);
    if (MessageDlg(this, ForgetQuestion.arg(Word, Item->text(1)), TMsgDlgType::mtConfirmation,
                   mbYes | mbNo) != mbYes ||
        !Self)
        return;
    FWords.Remove(Word);
    if (const std::optional<TFileError> Error = FWords.Save())
        MessageDlg(this,
                   QStringLiteral("次のファイルを保存できませんでした:\n%1: %2")
                       .arg(Error->FileName, Error->Message),
                   TMsgDlgType::mtError, mbOK);
    UpdateList();
}
