// The compressed file data of sync v2 (SND2/RCV2): the whole file is one Brotli stream, LZ4 frame
// or Zstandard frame, carried in DATA messages cut wherever the sender liked.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace devicesim {

enum class SyncCompression { none, brotli, lz4, zstd };

class SyncDecoder {
public:
    static std::unique_ptr<SyncDecoder> create(SyncCompression compression);
    virtual ~SyncDecoder() = default;
    // Decodes the next piece of the stream and hands the data to `sink` piece by piece (a highly
    // compressed piece can expand far, so it is never gathered whole). False when the stream is
    // broken, goes on past its end, or `sink` refused.
    virtual bool decode(std::string_view input,
                        const std::function<bool(std::string_view)>& sink) = 0;
    // The stream reached its end: what was sent is complete.
    virtual bool complete() const = 0;
};

class SyncEncoder {
public:
    static std::unique_ptr<SyncEncoder> create(SyncCompression compression);
    virtual ~SyncEncoder() = default;
    // Compresses the next piece of the file (all of it with `last`) and returns what of the
    // stream is ready; false when the library fails.
    virtual bool encode(std::string_view input, bool last, std::string& output) = 0;
};

} // namespace devicesim
