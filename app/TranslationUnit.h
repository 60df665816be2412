// Qt's own texts (the standard buttons of message boxes, the file, font and colour
// dialogs, the context menus of text fields) in Japanese, like the rest of the
// interface, whatever language the system is set to.
#pragma once

class QCoreApplication;
class QTranslator;

// Loads Qt's Japanese translations from the system's Qt translation folder and
// installs them on AApp, which owns the translator. Null when they are not
// installed; Qt's texts then stay in English.
QTranslator* InstallQtTranslations(QCoreApplication& AApp);
