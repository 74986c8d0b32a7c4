// Any bytes from the terminal: the decoder must not crash or hang, every key it gives must be a
// valid key code, and once the terminal falls quiet a plain letter must come out as itself.
// A byte FFh in the input stands for the terminal falling quiet at that point.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/terminal/keydecode.h"

namespace {
void CheckKeys(const std::vector<platform::KeyEvent>& keys) {
    for (const auto& k : keys)
        if (k.charCode == 0 && k.scanCode == 0) std::abort();  // key code 0 is no key
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    platform::KeyDecoder decoder;
    decoder.dialect = size > 0 && (data[0] & 1) ? platform::KeyDialect::LinuxConsole : platform::KeyDialect::Xterm;
    std::vector<platform::KeyEvent> keys;
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0xFF) platform::KeyDecoderQuiet(decoder, keys);
        else platform::KeyDecoderFeed(decoder, data[i], keys);
        if (keys.size() > 2 * (i + 1)) std::abort();  // never more keys than the bytes explain
    }
    CheckKeys(keys);

    platform::KeyDecoderQuiet(decoder, keys);
    if (platform::KeyDecoderPending(decoder)) std::abort();
    keys.clear();
    platform::KeyDecoderFeed(decoder, 'k', keys);
    platform::KeyDecoderQuiet(decoder, keys);
    if (keys.size() != 1 || keys[0].charCode != 'k') std::abort();
    return 0;
}
