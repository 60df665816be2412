#include "windows/InfoUnit.h"

#include <QDesktopServices>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// Takes the addresses the desktop would open in a browser.
class TUrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> Urls;

public slots:
    // QDesktopServices calls this by the name "Open" through the meta-object, so it must stay a
    // slot, and a new name has to be given to setUrlHandler too.
    void Open(const QUrl& AUrl) { Urls << AUrl; }
};

TEST(InfoForm, EnterPressesOkWhichOnlyHidesTheWindow) {
    QWidget owner;
    auto* form = new TInfoForm(&owner, QStringLiteral("https://lyrikey.example.org/"));
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    EXPECT_FALSE(form->isModal());
    // A fixed border, and neither a close box nor a system menu.
    EXPECT_EQ(form->minimumSize(), form->maximumSize());
    EXPECT_FALSE(form->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(form->windowFlags() & Qt::WindowSystemMenuHint);
    EXPECT_TRUE(form->windowFlags() & Qt::WindowStaysOnTopHint);

    QTest::keyClick(form, Qt::Key_Return);
    EXPECT_FALSE(form->isVisible());
    // The window stays until its owner goes.
    EXPECT_EQ(owner.findChildren<TInfoForm*>().size(), 1);
}

// The address it is given, which comes from the settings.
TEST(InfoForm, TheLinkOpensTheHomePageInTheBrowser) {
    TUrlCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "Open");
    const QString page = QStringLiteral("https://songs.example.net/lyrikey/");
    TInfoForm form(nullptr, page);
    form.show();
    auto* link = form.findChild<QLabel*>(QStringLiteral("Label10"));
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->text(), QStringLiteral("(HomePage)"));
    QTest::mouseClick(link, Qt::LeftButton);
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    ASSERT_EQ(catcher.Urls.size(), 1);
    EXPECT_EQ(catcher.Urls.front(), QUrl(page));
    EXPECT_TRUE(form.isVisible());
}

} // namespace

#include "InfoFormTest.moc"
