/*
 * Implements the SyncDecoder and SyncEncoder interfaces over the Brotli, LZ4 frame and Zstandard
 * streaming APIs, plus pass-through versions for uncompressed transfers. Each decoder keeps one
 * library state across calls and feeds it every incoming piece. It hands output to the sink in
 * buffers of outputPiece bytes, records when the stream ends, and rejects data after that end.
 * Each encoder likewise keeps one state across calls and returns whatever compressed bytes are
 * ready; the call with last set finishes the stream. The create functions pick the class for a
 * SyncCompression value.
 */
#include "services/SyncCompression.h"

#include <brotli/decode.h>
#include <brotli/encode.h>
#include <lz4frame.h>
#include <zstd.h>

namespace devicesim {

namespace {

// Decoded data goes to the sink in pieces of this size.
constexpr size_t outputPiece = 64 * 1024;
// The speed setting adb uses for both directions.
constexpr int brotliQuality = 1;
constexpr int zstdLevel = 1;

class PlainDecoder final : public SyncDecoder {
public:
    bool decode(std::string_view input, const std::function<bool(std::string_view)>& sink) final {
        // An empty piece is accepted without calling the sink. A plain stream has no end marker,
        // so it counts as complete at any point.
        return input.empty() || sink(input);
    }
    bool complete() const final { return true; }
};

class PlainEncoder final : public SyncEncoder {
public:
    // last is ignored; the output is always the input unchanged.
    bool encode(std::string_view input, bool, std::string& output) final {
        output.assign(input);
        return true;
    }
};

class BrotliStreamDecoder final : public SyncDecoder {
public:
    ~BrotliStreamDecoder() final { BrotliDecoderDestroyInstance(state_); }

    bool decode(std::string_view input, const std::function<bool(std::string_view)>& sink) final {
        // A state that failed to allocate, or data arriving after the stream has ended, is an
        // error. An empty call after the end is still accepted.
        if (!state_ || (complete_ && !input.empty())) {
            return false;
        }
        size_t availableIn = input.size();
        auto nextIn = reinterpret_cast<const uint8_t*>(input.data());
        std::string piece(outputPiece, '\0');
        // One call fills at most one piece, so the loop repeats while Brotli has more output to
        // give. It stops at NEEDS_MORE_INPUT or at the end of the stream.
        for (;;) {
            size_t availableOut = piece.size();
            auto nextOut = reinterpret_cast<uint8_t*>(piece.data());
            const auto result = BrotliDecoderDecompressStream(state_, &availableIn, &nextIn,
                                                              &availableOut, &nextOut, nullptr);
            const size_t produced = piece.size() - availableOut;
            if (result == BROTLI_DECODER_RESULT_ERROR ||
                (produced > 0 && !sink(std::string_view(piece.data(), produced)))) {
                return false;
            }
            // Bytes still left in the input at the end of the stream are trailing data, so the
            // call fails even though complete_ is now set.
            if (result == BROTLI_DECODER_RESULT_SUCCESS) {
                complete_ = true;
                return availableIn == 0;
            }
            if (result == BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT) {
                return true;
            }
        }
    }
    bool complete() const final { return complete_; }

private:
    // Null when allocation fails; decode then always returns false.
    BrotliDecoderState* state_ = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
    bool complete_ = false;
};

class BrotliStreamEncoder final : public SyncEncoder {
public:
    BrotliStreamEncoder() {
        if (state_) {
            BrotliEncoderSetParameter(state_, BROTLI_PARAM_QUALITY, brotliQuality);
        }
    }
    ~BrotliStreamEncoder() final { BrotliEncoderDestroyInstance(state_); }

    bool encode(std::string_view input, bool last, std::string& output) final {
        output.clear();
        if (!state_) {
            return false;
        }
        size_t availableIn = input.size();
        auto nextIn = reinterpret_cast<const uint8_t*>(input.data());
        const auto operation = last ? BROTLI_OPERATION_FINISH : BROTLI_OPERATION_PROCESS;
        for (;;) {
            // A zero output size with a null pointer keeps the output inside Brotli's state, where
            // BrotliEncoderTakeOutput collects it.
            size_t availableOut = 0;
            if (!BrotliEncoderCompressStream(state_, operation, &availableIn, &nextIn,
                                             &availableOut, nullptr, nullptr)) {
                return false;
            }
            size_t size = 0;
            const uint8_t* ready = BrotliEncoderTakeOutput(state_, &size);
            output.append(reinterpret_cast<const char*>(ready), size);
            // With last, the call is done only once Brotli reports the stream finished; otherwise,
            // once all input is consumed. Either way, the loop repeats until no output is pending.
            const bool finished = last ? BrotliEncoderIsFinished(state_) != 0 : availableIn == 0;
            if (finished && !BrotliEncoderHasMoreOutput(state_)) {
                return true;
            }
        }
    }

private:
    BrotliEncoderState* state_ = BrotliEncoderCreateInstance(nullptr, nullptr, nullptr);
};

class LZ4FrameDecoder final : public SyncDecoder {
public:
    LZ4FrameDecoder() {
        // A failed creation leaves context_ null, which makes every decode fail.
        if (LZ4F_isError(LZ4F_createDecompressionContext(&context_, LZ4F_VERSION))) {
            context_ = nullptr;
        }
    }
    ~LZ4FrameDecoder() final { LZ4F_freeDecompressionContext(context_); }

    bool decode(std::string_view input, const std::function<bool(std::string_view)>& sink) final {
        if (!context_ || (complete_ && !input.empty())) {
            return false;
        }
        std::string piece(outputPiece, '\0');
        for (;;) {
            // consumed and produced go in as capacities and come back as the amounts
            // LZ4F_decompress actually used.
            size_t consumed = input.size();
            size_t produced = piece.size();
            const size_t hint = LZ4F_decompress(context_, piece.data(), &produced, input.data(),
                                                &consumed, nullptr);
            if (LZ4F_isError(hint) ||
                (produced > 0 && !sink(std::string_view(piece.data(), produced)))) {
                return false;
            }
            input.remove_prefix(consumed);
            // A hint of zero means the frame is fully decoded. Input left over after it is
            // trailing data and fails the call.
            if (hint == 0) {
                complete_ = true;
                return input.empty();
            }
            // Done with this piece once it is used up and the output did not fill the buffer.
            if (input.empty() && produced < piece.size()) {
                return true;
            }
        }
    }
    bool complete() const final { return complete_; }

private:
    LZ4F_dctx* context_ = nullptr;
    bool complete_ = false;
};

class LZ4FrameEncoder final : public SyncEncoder {
public:
    LZ4FrameEncoder() {
        if (LZ4F_isError(LZ4F_createCompressionContext(&context_, LZ4F_VERSION))) {
            context_ = nullptr;
        }
    }
    ~LZ4FrameEncoder() final { LZ4F_freeCompressionContext(context_); }

    bool encode(std::string_view input, bool last, std::string& output) final {
        output.clear();
        if (!context_) {
            return false;
        }
        // The frame header is written once, ahead of the first call's compressed data.
        if (!begun_) {
            output.resize(LZ4F_HEADER_SIZE_MAX);
            const size_t size = LZ4F_compressBegin(context_, output.data(), output.size(), nullptr);
            if (LZ4F_isError(size)) {
                return false;
            }
            output.resize(size);
            begun_ = true;
        }
        const size_t start = output.size();
        // Room for LZ4F_compressBound of the input, so compressUpdate has enough output space for
        // this piece.
        output.resize(start + LZ4F_compressBound(input.size(), nullptr));
        size_t size = LZ4F_compressUpdate(context_, output.data() + start, output.size() - start,
                                          input.data(), input.size(), nullptr);
        if (LZ4F_isError(size)) {
            return false;
        }
        output.resize(start + size);
        if (last) {
            const size_t end = output.size();
            // The bound for an empty input is sized for what compressEnd may still flush together
            // with the frame's end mark.
            output.resize(end + LZ4F_compressBound(0, nullptr));
            size = LZ4F_compressEnd(context_, output.data() + end, output.size() - end, nullptr);
            if (LZ4F_isError(size)) {
                return false;
            }
            output.resize(end + size);
        }
        return true;
    }

private:
    LZ4F_cctx* context_ = nullptr;
    bool begun_ = false;
};

class ZstdFrameDecoder final : public SyncDecoder {
public:
    ~ZstdFrameDecoder() final { ZSTD_freeDStream(stream_); }

    bool decode(std::string_view input, const std::function<bool(std::string_view)>& sink) final {
        if (!stream_ || (complete_ && !input.empty())) {
            return false;
        }
        // in.pos records how much of the piece zstd has read, across loop iterations.
        ZSTD_inBuffer in{input.data(), input.size(), 0};
        std::string piece(outputPiece, '\0');
        for (;;) {
            ZSTD_outBuffer out{piece.data(), piece.size(), 0};
            const size_t hint = ZSTD_decompressStream(stream_, &out, &in);
            if (ZSTD_isError(hint) ||
                (out.pos > 0 && !sink(std::string_view(piece.data(), out.pos)))) {
                return false;
            }
            // A hint of zero means a frame has been fully decoded and flushed. Any bytes after it
            // in this piece fail the call.
            if (hint == 0) {
                complete_ = true;
                return in.pos == in.size;
            }
            // The call stops only when all input has been read and the buffer was not filled,
            // since a full buffer may leave more output in zstd.
            if (in.pos == in.size && out.pos < out.size) {
                return true;
            }
        }
    }
    bool complete() const final { return complete_; }

private:
    ZSTD_DStream* stream_ = ZSTD_createDStream();
    bool complete_ = false;
};

class ZstdFrameEncoder final : public SyncEncoder {
public:
    ZstdFrameEncoder() {
        if (stream_) {
            ZSTD_CCtx_setParameter(stream_, ZSTD_c_compressionLevel, zstdLevel);
        }
    }
    ~ZstdFrameEncoder() final { ZSTD_freeCStream(stream_); }

    bool encode(std::string_view input, bool last, std::string& output) final {
        output.clear();
        if (!stream_) {
            return false;
        }
        ZSTD_inBuffer in{input.data(), input.size(), 0};
        // ZSTD_CStreamOutSize is the library's recommended size for an output buffer in streaming
        // compression.
        std::string piece(ZSTD_CStreamOutSize(), '\0');
        for (;;) {
            ZSTD_outBuffer out{piece.data(), piece.size(), 0};
            const size_t left =
                ZSTD_compressStream2(stream_, &out, &in, last ? ZSTD_e_end : ZSTD_e_continue);
            if (ZSTD_isError(left)) {
                return false;
            }
            output.append(piece.data(), out.pos);
            // With ZSTD_e_end, a return of 0 means the frame is fully written. With
            // ZSTD_e_continue, the call is done once all input has been read and the buffer was
            // not filled.
            const bool flushed = last ? left == 0 : in.pos == in.size && out.pos < out.size;
            if (flushed) {
                return true;
            }
        }
    }

private:
    ZSTD_CStream* stream_ = ZSTD_createCStream();
};

} // namespace

// Each call builds a fresh state, so a decoder serves one stream from its beginning.
std::unique_ptr<SyncDecoder> SyncDecoder::create(SyncCompression compression) {
    switch (compression) {
    case SyncCompression::brotli:
        return std::make_unique<BrotliStreamDecoder>();
    case SyncCompression::lz4:
        return std::make_unique<LZ4FrameDecoder>();
    case SyncCompression::zstd:
        return std::make_unique<ZstdFrameDecoder>();
    case SyncCompression::none:
        break;
    }
    // none, or any value not listed above, gets the pass-through decoder.
    return std::make_unique<PlainDecoder>();
}

std::unique_ptr<SyncEncoder> SyncEncoder::create(SyncCompression compression) {
    switch (compression) {
    case SyncCompression::brotli:
        return std::make_unique<BrotliStreamEncoder>();
    case SyncCompression::lz4:
        return std::make_unique<LZ4FrameEncoder>();
    case SyncCompression::zstd:
        return std::make_unique<ZstdFrameEncoder>();
    case SyncCompression::none:
        break;
    }
    return std::make_unique<PlainEncoder>();
}

} // namespace devicesim
