/*
 * Splits script source, given as a list of lines, into tokens, and names token kinds for display.
 * PSScan runs a TScanner whose Run calls Next until an end or error token appears. Next skips
 * blanks and comments, then reads a word, a number, a string or an operator. The readers share one
 * cursor, FRow and FCol, which moves only forward, so choices are made by looking ahead with Peek
 * before anything is consumed. The Keywords list serves both word lookup and PSTokenName.
 */
#include "effects/PSScannerUnit.h"

#include <QHash>

namespace {

// Text must be in lower case, because words are lowered before they are looked up.
struct TKeyword {
    const char* Text;
    TPSTok Kind;
};

// Directives (forward, out) are identifiers that the compiler recognises where
// they may stand.
const TKeyword Keywords[] = {
    {"and", TPSTok::KwAnd},
    {"array", TPSTok::KwArray},
    {"begin", TPSTok::KwBegin},
    {"case", TPSTok::KwCase},
    {"const", TPSTok::KwConst},
    {"div", TPSTok::KwDiv},
    {"do", TPSTok::KwDo},
    {"downto", TPSTok::KwDownto},
    {"else", TPSTok::KwElse},
    {"end", TPSTok::KwEnd},
    {"except", TPSTok::KwExcept},
    {"finally", TPSTok::KwFinally},
    {"for", TPSTok::KwFor},
    {"function", TPSTok::KwFunction},
    {"goto", TPSTok::KwGoto},
    {"if", TPSTok::KwIf},
    {"in", TPSTok::KwIn},
    {"mod", TPSTok::KwMod},
    {"nil", TPSTok::KwNil},
    {"not", TPSTok::KwNot},
    {"of", TPSTok::KwOf},
    {"or", TPSTok::KwOr},
    {"procedure", TPSTok::KwProcedure},
    {"program", TPSTok::KwProgram},
    {"raise", TPSTok::KwRaise},
    {"record", TPSTok::KwRecord},
    {"repeat", TPSTok::KwRepeat},
    {"set", TPSTok::KwSet},
    {"shl", TPSTok::KwShl},
    {"shr", TPSTok::KwShr},
    {"then", TPSTok::KwThen},
    {"to", TPSTok::KwTo},
    {"try", TPSTok::KwTry},
    {"type", TPSTok::KwType},
    {"until", TPSTok::KwUntil},
    {"uses", TPSTok::KwUses},
    {"var", TPSTok::KwVar},
    {"while", TPSTok::KwWhile},
    {"with", TPSTok::KwWith},
    {"xor", TPSTok::KwXor},
};

// The hash is built from Keywords on the first call and kept for the rest of the run, so the
// returned reference and iterators into it stay valid.
const QHash<QString, TPSTok>& KeywordTable() {
    static const QHash<QString, TPSTok> table = [] {
        QHash<QString, TPSTok> t;
        for (const TKeyword& k : Keywords)
            t.insert(QString::fromLatin1(k.Text), k.Kind);
        return t;
    }();
    return table;
}

// Only ASCII letters and the underscore count. A letter of another script outside strings and
// comments ends in the error branch of Next.
bool IsIdentStart(QChar c) {
    const ushort u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == '_';
}

bool IsIdentPart(QChar c) {
    return IsIdentStart(c) || (c.unicode() >= '0' && c.unicode() <= '9');
}

bool IsDigit(QChar c) {
    return c.unicode() >= '0' && c.unicode() <= '9';
}

bool IsHex(QChar c) {
    const ushort u = c.unicode();
    return IsDigit(c) || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F');
}

// Reads one source text once: the cursor is never reset, so another scan needs a new object.
class TScanner {
public:
    // Only a reference to the lines is kept, so the list must outlive the scanner.
    explicit TScanner(const QStringList& ALines) : FLines(ALines) {}

    // The last token of the result is either Eof or Error, and neither occurs earlier. Scanning
    // stops at the first error, so a caller gets the tokens before it and one message.
    std::vector<TPSToken> Run() {
        std::vector<TPSToken> tokens;
        // A rough guess of eight tokens a line that only saves reallocations; the vector still
        // grows beyond it.
        tokens.reserve(size_t(FLines.size()) * 8 + 16);
        for (;;) {
            TPSToken t = Next();
            // Taken before the move, so that the loop test does not read a moved-from token.
            const TPSTok kind = t.Kind;
            tokens.push_back(std::move(t));
            if (kind == TPSTok::Eof || kind == TPSTok::Error)
                break;
        }
        return tokens;
    }

private:
    const QStringList& FLines;
    int FRow = 0; // 0-based internally
    int FCol = 0;

    // Each line behaves as if it ended in a line feed, which the list does not hold. An offset
    // never reaches into the next line, so two-character symbols cannot straddle a line end. Below
    // the last line the result is a null character.
    QChar Peek(int AOffset = 0) const {
        if (FRow >= FLines.size())
            return QChar();
        const QString& line = FLines[FRow];
        const int i = FCol + AOffset;
        return i < line.size() ? line[i] : QChar(u'\n');
    }
    bool AtEnd() const { return FRow >= FLines.size(); }
    void Advance() {
        if (AtEnd())
            return;
        // The virtual line feed takes a step of its own: a line of 3 characters needs 4 calls to
        // reach the next one. At the end of the text the cursor stays put.
        if (FCol >= FLines[FRow].size()) {
            ++FRow;
            FCol = 0;
        } else {
            ++FCol;
        }
    }

    // Takes the cursor's 0-based position and stores it 1-based; callers must not add 1
    // themselves.
    TPSToken Make(TPSTok AKind, int ARow, int ACol) const {
        TPSToken t;
        t.Kind = AKind;
        t.Row = ARow + 1;
        t.Col = ACol + 1;
        return t;
    }
    // An error travels as an ordinary token with its message in Text, placed where the faulty
    // piece begins.
    TPSToken Fail(int ARow, int ACol, const QString& AText) const {
        TPSToken t = Make(TPSTok::Error, ARow, ACol);
        t.Text = AText;
        return t;
    }

    // Skips blanks and comments; false with AError set for an unterminated comment.
    bool SkipSpace(TPSToken& AError) {
        for (;;) {
            if (AtEnd())
                return true;
            const QChar c = Peek();
            // Control characters count as blanks, but the full-width space U+3000 does not and is
            // reported by Next as an unusable character.
            if (c == u'\n' || c.unicode() <= ' ') {
                Advance();
            } else if (c == u'/' && Peek(1) == u'/') {
                // Nothing in the rest of the line can matter, so the cursor jumps straight to the
                // next one.
                ++FRow;
                FCol = 0;
            } else if (c == u'{' || (c == u'(' && Peek(1) == u'*')) {
                // The opening position is kept because an unclosed comment is only noticed at the
                // end of the text, which would be a useless place to report.
                const int row = FRow, col = FCol;
                const bool brace = c == u'{';
                Advance();
                // Both characters of the opener are consumed, otherwise the star in "(*)" would
                // also serve as the start of the closer.
                if (!brace)
                    Advance();
                for (;;) {
                    if (AtEnd()) {
                        AError = Fail(row, col, QStringLiteral("コメントが閉じていません"));
                        return false;
                    }
                    // A comment ends only at the closer of its own kind, and comments do not nest:
                    // in "{ (* }" the brace closes it.
                    if (brace && Peek() == u'}') {
                        Advance();
                        break;
                    }
                    if (!brace && Peek() == u'*' && Peek(1) == u')') {
                        Advance();
                        Advance();
                        break;
                    }
                    Advance();
                }
            } else {
                return true;
            }
        }
    }

    TPSToken Next() {
        TPSToken error;
        if (!SkipSpace(error))
            return error;
        // The end token sits just behind the last character of the last line: a last line "end."
        // puts it in column 5. An empty list gives row 1, column 1.
        if (AtEnd())
            return Make(TPSTok::Eof, std::max(0, int(FLines.size()) - 1),
                        FLines.isEmpty() ? 0 : int(FLines.last().size()));
        const int row = FRow, col = FCol;
        const QChar c = Peek();
        if (IsIdentStart(c)) {
            // An identifier never spans lines: take it from the line in one piece.
            const QString& line = FLines[FRow];
            int end = FCol;
            while (end < line.size() && IsIdentPart(line[end]))
                ++end;
            const QString text = line.mid(FCol, end - FCol);
            FCol = end;
            // Keywords match in any letter case through this lowered copy, while Text keeps the
            // spelling of the source: "Begin" has the key "begin".
            QString key = text;
            for (QChar& ch : key)
                if (ch.unicode() >= 'A' && ch.unicode() <= 'Z')
                    ch = QChar(ch.unicode() + 32);
            const auto kw = KeywordTable().constFind(key);
            TPSToken t = Make(kw == KeywordTable().constEnd() ? TPSTok::Ident : *kw, row, col);
            t.Text = text;
            t.Key = key;
            return t;
        }
        // A $ without a hexadecimal digit behind it is not a number and falls through to the error
        // branch below.
        if (IsDigit(c) || (c == u'$' && IsHex(Peek(1))))
            return Number(row, col);
        if (c == u'\'' || c == u'#')
            return String(row, col);
        // From here c is already consumed and n is the character after it. A bare / or ( arriving
        // here cannot open a comment, since SkipSpace has taken those.
        Advance();
        const QChar n = Peek();
        // Consumes the second character as well; the token still starts at the first. The longer
        // symbol must be tested before the shorter, or "<=" would split into two tokens.
        auto two = [&](TPSTok AKind) {
            Advance();
            return Make(AKind, row, col);
        };
        switch (c.unicode()) {
        case '+':
            return Make(TPSTok::Plus, row, col);
        case '-':
            return Make(TPSTok::Minus, row, col);
        case '*':
            return Make(TPSTok::Star, row, col);
        case '/':
            return Make(TPSTok::Slash, row, col);
        case '=':
            return Make(TPSTok::Eq, row, col);
        case '<':
            if (n == u'>')
                return two(TPSTok::NotEq);
            if (n == u'=')
                return two(TPSTok::LessEq);
            return Make(TPSTok::Less, row, col);
        case '>':
            if (n == u'=')
                return two(TPSTok::GreaterEq);
            return Make(TPSTok::Greater, row, col);
        case ':':
            if (n == u'=')
                return two(TPSTok::Assign);
            return Make(TPSTok::Colon, row, col);
        case '.':
            if (n == u'.')
                return two(TPSTok::DotDot);
            return Make(TPSTok::Dot, row, col);
        case ',':
            return Make(TPSTok::Comma, row, col);
        case ';':
            return Make(TPSTok::Semicolon, row, col);
        case '(':
            return Make(TPSTok::LParen, row, col);
        case ')':
            return Make(TPSTok::RParen, row, col);
        case '[':
            return Make(TPSTok::LBracket, row, col);
        case ']':
            return Make(TPSTok::RBracket, row, col);
        case '^':
            return Make(TPSTok::Caret, row, col);
        case '@':
            return Make(TPSTok::At, row, col);
        default:
            return Fail(row, col, QStringLiteral("使えない文字「%1」があります").arg(c));
        }
    }

    // Must be called with the cursor on a digit, or on a $ that a hexadecimal digit follows. The
    // sign is never part of a number, as Next makes it a token of its own.
    TPSToken Number(int ARow, int ACol) {
        QString text;
        if (Peek() == u'$') {
            Advance();
            quint64 value = 0;
            // The value may wrap while digits are read; the length test below then refuses it.
            // Leading zeros count towards the 16 digits. $FFFFFFFFFFFFFFFF fits and reads as -1.
            while (IsHex(Peek())) {
                value = value * 16 + quint64(QString(Peek()).toInt(nullptr, 16));
                text += Peek();
                Advance();
            }
            if (text.size() > 16)
                return Fail(ARow, ACol, QStringLiteral("整数定数が大きすぎます"));
            TPSToken t = Make(TPSTok::IntLit, ARow, ACol);
            t.Int = qint64(value);
            return t;
        }
        while (IsDigit(Peek())) {
            text += Peek();
            Advance();
        }
        bool real = false;
        // The digit after the point is required so that "1..5" gives 1, the range symbol and 5,
        // and not a real "1.".
        if (Peek() == u'.' && IsDigit(Peek(1))) {
            real = true;
            text += Peek();
            Advance();
            while (IsDigit(Peek())) {
                text += Peek();
                Advance();
            }
        }
        // The whole start of an exponent is checked before the e is taken, as the cursor cannot go
        // back. "2e" therefore gives the integer 2 and the identifier e, while "2e5" is real even
        // without a point.
        if ((Peek() == u'e' || Peek() == u'E') &&
            (IsDigit(Peek(1)) || ((Peek(1) == u'+' || Peek(1) == u'-') && IsDigit(Peek(2))))) {
            real = true;
            text += Peek();
            Advance();
            if (Peek() == u'+' || Peek() == u'-') {
                text += Peek();
                Advance();
            }
            while (IsDigit(Peek())) {
                text += Peek();
                Advance();
            }
        }
        if (real) {
            TPSToken t = Make(TPSTok::RealLit, ARow, ACol);
            t.Real = text.toDouble();
            return t;
        }
        bool ok = false;
        // Decimal constants stop at 9223372036854775807; a larger one is an error here, even when
        // a minus sign stands before it.
        const qint64 value = text.toLongLong(&ok);
        if (!ok)
            return Fail(ARow, ACol, QStringLiteral("整数定数が大きすぎます"));
        TPSToken t = Make(TPSTok::IntLit, ARow, ACol);
        t.Int = value;
        return t;
    }

    // A string literal: quoted parts ('' is one quote) and #nn character codes,
    // written next to each other.
    TPSToken String(int ARow, int ACol) {
        QString value;
        // Parts join only when they touch: 'a'#13#10'b' is one token of four characters, whereas a
        // blank between parts ends the literal.
        for (;;) {
            if (Peek() == u'\'') {
                Advance();
                for (;;) {
                    const QChar c = Peek();
                    // Peek reports a line feed at the line end, so a quoted part cannot run on
                    // into the next line.
                    if (c == u'\n' || AtEnd())
                        return Fail(ARow, ACol, QStringLiteral("文字列が閉じていません"));
                    Advance();
                    if (c == u'\'') {
                        // The first quote is already consumed, so a second one right behind it
                        // stands for a quote in the text: 'it''s' gives it's. Otherwise the part
                        // is closed.
                        if (Peek() == u'\'') {
                            value += c;
                            Advance();
                            continue;
                        }
                        break;
                    }
                    value += c;
                }
            } else if (Peek() == u'#') {
                Advance();
                qint64 code = 0;
                if (Peek() == u'$') {
                    Advance();
                    if (!IsHex(Peek()))
                        return Fail(ARow, ACol, QStringLiteral("文字コードが正しくありません"));
                    // The bound stops the loop as soon as the code is too large, so code cannot
                    // overflow however many digits follow, and the test after both loops reports
                    // it.
                    while (IsHex(Peek()) && code <= 0xFFFF) {
                        code = code * 16 + QString(Peek()).toInt(nullptr, 16);
                        Advance();
                    }
                } else {
                    if (!IsDigit(Peek()))
                        return Fail(ARow, ACol, QStringLiteral("文字コードが正しくありません"));
                    while (IsDigit(Peek()) && code <= 0xFFFF) {
                        code = code * 10 + (Peek().unicode() - '0');
                        Advance();
                    }
                }
                if (code > 0xFFFF)
                    return Fail(ARow, ACol, QStringLiteral("文字コードが正しくありません"));
                // One code gives one UTF-16 unit, so a character above U+FFFF has to be written as
                // two codes, its surrogate pair.
                value += QChar(char16_t(code));
            } else {
                break;
            }
        }
        TPSToken t = Make(TPSTok::StrLit, ARow, ACol);
        t.Text = value;
        return t;
    }
};

} // namespace

// The scanner lives only for this expression, so its reference to ALines is not used after the
// return.
std::vector<TPSToken> PSScan(const QStringList& ALines) {
    return TScanner(ALines).Run();
}

// Kinds with a fixed wording are handled in the switch; the rest fall out of it to the keyword
// search.
QString PSTokenName(TPSTok AKind) {
    switch (AKind) {
    case TPSTok::Eof:
        return QStringLiteral("ファイルの終わり");
    case TPSTok::Error:
        return QStringLiteral("誤った字句");
    case TPSTok::Ident:
        return QStringLiteral("識別子");
    case TPSTok::IntLit:
        return QStringLiteral("整数定数");
    case TPSTok::RealLit:
        return QStringLiteral("実数定数");
    case TPSTok::StrLit:
        return QStringLiteral("文字列定数");
    case TPSTok::Plus:
        return QStringLiteral("「+」");
    case TPSTok::Minus:
        return QStringLiteral("「-」");
    case TPSTok::Star:
        return QStringLiteral("「*」");
    case TPSTok::Slash:
        return QStringLiteral("「/」");
    case TPSTok::Eq:
        return QStringLiteral("「=」");
    case TPSTok::NotEq:
        return QStringLiteral("「<>」");
    case TPSTok::Less:
        return QStringLiteral("「<」");
    case TPSTok::LessEq:
        return QStringLiteral("「<=」");
    case TPSTok::Greater:
        return QStringLiteral("「>」");
    case TPSTok::GreaterEq:
        return QStringLiteral("「>=」");
    case TPSTok::Assign:
        return QStringLiteral("「:=」");
    case TPSTok::Dot:
        return QStringLiteral("「.」");
    case TPSTok::DotDot:
        return QStringLiteral("「..」");
    case TPSTok::Comma:
        return QStringLiteral("「,」");
    case TPSTok::Semicolon:
        return QStringLiteral("「;」");
    case TPSTok::Colon:
        return QStringLiteral("「:」");
    case TPSTok::LParen:
        return QStringLiteral("「(」");
    case TPSTok::RParen:
        return QStringLiteral("「)」");
    case TPSTok::LBracket:
        return QStringLiteral("「[」");
    case TPSTok::RBracket:
        return QStringLiteral("「]」");
    case TPSTok::Caret:
        return QStringLiteral("「^」");
    case TPSTok::At:
        return QStringLiteral("「@」");
    default:
        break;
    }
    // Taking the word from Keywords means that a new row there gets its name here without another
    // case. A kind found in neither place gets the general word below.
    for (const TKeyword& k : Keywords)
        if (k.Kind == AKind)
            return QStringLiteral("「%1」").arg(QLatin1String(k.Text));
    return QStringLiteral("字句");
}
