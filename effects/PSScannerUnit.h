// The scanner of the script language: turns the program text into tokens, each
// with its row and column (from 1), so that every compiler message can point at
// the place it is about. Identifiers and keywords are case-insensitive.
#pragma once

#include <QString>
#include <QStringList>

#include <vector>

enum class TPSTok : quint8 {
    Eof,
    Error, // a character or literal the language does not know; Text says which
    Ident,
    IntLit,
    RealLit,
    StrLit,
    // symbols
    Plus,
    Minus,
    Star,
    Slash,
    Eq,
    NotEq,
    Less,
    LessEq,
    Greater,
    GreaterEq,
    Assign,
    Dot,
    DotDot,
    Comma,
    Semicolon,
    Colon,
    LParen,
    RParen,
    LBracket,
    RBracket,
    Caret,
    At,
    // reserved words
    KwAnd,
    KwArray,
    KwBegin,
    KwCase,
    KwConst,
    KwDiv,
    KwDo,
    KwDownto,
    KwElse,
    KwEnd,
    KwExcept,
    KwFinally,
    KwFor,
    KwFunction,
    KwGoto,
    KwIf,
    KwIn,
    KwMod,
    KwNil,
    KwNot,
    KwOf,
    KwOr,
    KwProcedure,
    KwProgram,
    KwRaise,
    KwRecord,
    KwRepeat,
    KwSet,
    KwShl,
    KwShr,
    KwThen,
    KwTo,
    KwTry,
    KwType,
    KwUntil,
    KwUses,
    KwVar,
    KwWhile,
    KwWith,
    KwXor,
};

struct TPSToken {
    TPSTok Kind = TPSTok::Eof;
    int Row = 0;
    int Col = 0;
    QString Text;    // identifiers as written; string literal values; error wording
    QString Key;     // identifiers in lower case
    qint64 Int = 0;  // integer literals
    double Real = 0; // real literals
};

// Scans the whole program at once; the last token is Eof (or Error, which ends it).
std::vector<TPSToken> PSScan(const QStringList& ALines);

// How a token kind reads in messages: "';'", "'begin'", "identifier".
QString PSTokenName(TPSTok AKind);
