#include "data/WordsUnit.h"

// Opens nothing yet: the shell call comes with the rest of the title's file.
void TWordsItem::Exec() {}
