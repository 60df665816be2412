// The About window: the program's name, version and dates, the maker and a link
// to the project's home page. Each one is shown without blocking the others.
#pragma once

#include <QDialog>

class QLabel;

// The program's version, as the About window and the command line show it.
inline constexpr const char* ProgramVersion = "1.00";
class QPushButton;

class TInfoForm : public QDialog {
    Q_OBJECT
public:
    // The window is owned by AOwner and lives until AOwner is freed; OK only hides it.
    // The home page link opens AHomePage.
    TInfoForm(QWidget* AOwner, const QString& AHomePage);
    ~TInfoForm() override;

    const QString& HomePage() const { return FHomePage; }

    void Button1Click();
    void Label10Click();

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;
    void showEvent(QShowEvent* AEvent) override;

private:
    void BuildForm();
    // Puts the window at the top of the always-on-top windows.
    void KeepTopmost();

    QString FHomePage;
    QPushButton* Button1 = nullptr;
    QLabel* Label10 = nullptr;
};
