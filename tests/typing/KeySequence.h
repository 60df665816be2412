// Key sequences written as text for the tests: a letter or digit is its own
// key, "," "." "-" are the main-block mark keys, and <n> is the key code n.
#pragma once

#include <QString>
#include <QtGlobal>

#include <ostream>
#include <string>
#include <vector>

inline std::vector<quint16> Keys(const std::string& AText) {
    std::vector<quint16> keys;
    for (std::size_t i = 0; i < AText.size(); ++i) {
        const char c = AText[i];
        if (c == '<') {
            const std::size_t end = AText.find('>', i);
            keys.push_back(static_cast<quint16>(std::stoi(AText.substr(i + 1, end - i - 1))));
            i = end;
        } else if (c == ',') {
            keys.push_back(188);
        } else if (c == '.') {
            keys.push_back(190);
        } else if (c == '-') {
            keys.push_back(189);
        } else {
            keys.push_back(static_cast<quint16>(c));
        }
    }
    return keys;
}

// The keys that type a text of key texts (capital letters, digits, marks).
inline std::vector<quint16> KeysOf(const QString& AText) {
    return Keys(AText.toStdString());
}

// Lets GoogleTest print QStrings in failure messages.
inline void PrintTo(const QString& AText, std::ostream* AOut) {
    *AOut << '"' << AText.toStdString() << '"';
}
