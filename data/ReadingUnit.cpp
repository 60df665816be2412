#include "data/ReadingUnit.h"

namespace {

// Stands in until a real service is built in: always unavailable.
class TNoReadingService final : public TReadingService {
public:
    bool Open() override { return false; }
    bool GetPhonetic(const QString&, QString&) override { return false; }
    void Close() override {}
};

} // namespace

std::unique_ptr<TReadingService> CreateReadingService() {
    return std::make_unique<TNoReadingService>();
}
