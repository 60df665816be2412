// What a typing play needs of its title: the lyrics lines it shows, the
// reading lines it types and the opening of the title's music. The stored
// title implements it; the engine knows nothing of files or the desktop.
#pragma once

#include <QStringList>

class TPlayTitle {
public:
    virtual ~TPlayTitle() = default;

    // The lyrics lines; line i is shown while reading line i is typed.
    virtual const QStringList& Base() const = 0;
    // The reading lines, the text that is typed.
    virtual const QStringList& Input() const = 0;
    // Opens the title's music, without waiting.
    virtual void Exec() const = 0;
};
