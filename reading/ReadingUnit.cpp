/*
 * Builds the MeCab reading service with song rules on, leaving dictionary loading to Open.
 */
#include "reading/ReadingUnit.h"

#include "reading/MecabReadingUnit.h"

std::unique_ptr<TReadingService> CreateReadingService() {
    return std::make_unique<TMecabReadingService>(MecabSystemDicDir(), LyricsDicPath(), true,
                                                  SecondDicDir());
}
