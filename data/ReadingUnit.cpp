/*
 * Chooses the MeCab implementation and hands it its two dictionary locations.
 */
#include "data/ReadingUnit.h"

#include "data/MecabReadingUnit.h"

std::unique_ptr<TReadingService> CreateReadingService() {
    return std::make_unique<TMecabReadingService>(MecabSystemDicDir(), LyricsDicPath());
}
