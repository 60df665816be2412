// Fixtures shared by the window tests: a temporary current directory, a player
// who answers the dialogs from a script, and a receiver for posted messages.
#pragma once

#include "windows/DialogUnit.h"
#include "windows/MessageUnit.h"

#include <QCoreApplication>
#include <QDir>
#include <QObject>
#include <QStringList>
#include <QTemporaryDir>

#include <deque>
#include <functional>
#include <utility>
#include <vector>

// Makes a fresh empty folder the current directory while it lives.
class TTempCurrentDir {
public:
    TTempCurrentDir() : FOld(QDir::currentPath()) { QDir::setCurrent(FDir.path()); }
    ~TTempCurrentDir() { QDir::setCurrent(FOld); }
    QString Path() const { return FDir.path(); }

private:
    QString FOld;
    QTemporaryDir FDir;
};

// Answers every message box with the next queued answer (OK when none is queued,
// which a test with an unexpected question then sees in Messages) and every input
// box with the next queued text (the default, as Cancel gives, when none).
class TScriptedPlayer {
public:
    TScriptedPlayer()
        : FResponder(
              [this](const TMessageRequest& ARequest) {
                  Messages.push_back(ARequest);
                  if (WhileAsking)
                      WhileAsking(ARequest);
                  if (Answers.empty())
                      return int(mbOK);
                  const int answer = Answers.front();
                  Answers.pop_front();
                  return answer;
              },
              [this](const TInputRequest& ARequest) {
                  Inputs.push_back(ARequest);
                  if (Texts.empty())
                      return ARequest.Default;
                  QString text = Texts.front();
                  Texts.pop_front();
                  return text;
              },
              [this](const TOpenFileRequest& ARequest) {
                  return OnOpenFile ? OnOpenFile(ARequest) : QString();
              }) {
        FResponder.OnOpenFiles = [this](const TOpenFilesRequest& ARequest) {
            return OnOpenFiles ? OnOpenFiles(ARequest) : QStringList();
        };
    }

    QStringList MessageTexts() const {
        QStringList texts;
        for (const auto& m : Messages)
            texts << m.Text;
        return texts;
    }

    std::deque<int> Answers;
    std::deque<QString> Texts;
    std::function<QString(const TOpenFileRequest&)> OnOpenFile;
    std::function<QStringList(const TOpenFilesRequest&)> OnOpenFiles;
    // Runs while a message box is open, before it is answered.
    std::function<void(const TMessageRequest&)> WhileAsking;
    std::vector<TMessageRequest> Messages;
    std::vector<TInputRequest> Inputs;

private:
    TDialogResponder FResponder;
};

// Records the window messages posted to it, once the event loop delivers them.
class TMessageSink : public QObject {
public:
    std::vector<std::pair<QEvent::Type, qintptr>> Received;

    // Delivers what is queued for this object.
    void Deliver() { QCoreApplication::sendPostedEvents(this); }

protected:
    bool event(QEvent* AEvent) override {
        if (AEvent->type() == WM_TITLESTART || AEvent->type() == WM_TITLEUPDATE) {
            Received.emplace_back(AEvent->type(), static_cast<TWindowMessage*>(AEvent)->WParam());
            return true;
        }
        return QObject::event(AEvent);
    }
};
