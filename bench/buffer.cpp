// Speed of typed buffer transfers: 1,000,000 f32 values written and read
// through the buffer_write and buffer_read built-ins and through the buffer
// object directly, against one memcpy of the same 4,000,000 bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "core/buffer_registry.h"
#include "core/ibuffer.h"
#include "buffers/builtins/buffer_builtins.h"

namespace {

// Measures what each layer adds to the cost of moving the same number of floats. The first two
// benchmarks go through the built-ins, which find the buffer by its index in the argument array;
// the third calls a local buffer object, and the last copies plain vectors as the lower bound. The
// buffers are made once outside the timed loop and rewound before each pass.
constexpr int kCount = 1000000;

void BM_BuiltinWriteF32(benchmark::State& state)
{
    int32_t index = Buffer_Create(kCount * 4, eBuffer_Fixed, 4);
    RValue args[3] = {RValue_Real(index), RValue_Real(eBuffer_F32), RValue_Real(0)};
    for (auto _ : state) {
        // The buffer is fixed and holds exactly one pass of 4000000 bytes, so without this seek
        // the second pass would start at its end.
        Buffer_Get(index)->Seek(eBufferSeek_Start, 0);
        for (int i = 0; i < kCount; ++i) {
            // Only the value changes between calls. Halves up to 499999.5 fit a 32-bit float
            // exactly.
            args[2].val = i * 0.5;
            RValue result = RValue_Real(0);
            F_BUFFER_Write(&result, nullptr, nullptr, 3, args);
        }
    }
    Buffer_Delete(index);
    state.SetBytesProcessed(state.iterations() * kCount * 4);
}

void BM_BuiltinReadF32(benchmark::State& state)
{
    int32_t index = Buffer_Create(kCount * 4, eBuffer_Fixed, 4);
    RValue args[2] = {RValue_Real(index), RValue_Real(eBuffer_F32)};
    double sum = 0;
    for (auto _ : state) {
        Buffer_Get(index)->Seek(eBufferSeek_Start, 0);
        for (int i = 0; i < kCount; ++i) {
            RValue result = RValue_Real(0);
            F_BUFFER_Read(&result, nullptr, nullptr, 2, args);
            sum += result.val;
        }
    }
    // Keeps the sum in use, so the compiler cannot drop it.
    benchmark::DoNotOptimize(sum);
    Buffer_Delete(index);
    state.SetBytesProcessed(state.iterations() * kCount * 4);
}

void BM_ObjectWriteReadF32(benchmark::State& state)
{
    Buffer_Standard buffer(kCount * 4, eBuffer_Fixed, 4);
    double sum = 0;
    for (auto _ : state) {
        buffer.Seek(eBufferSeek_Start, 0);
        RValue v = RValue_Real(0);
        for (int i = 0; i < kCount; ++i) {
            v.val = i * 0.5;
            buffer.Write(eBuffer_F32, &v);
        }
        buffer.Seek(eBufferSeek_Start, 0);
        for (int i = 0; i < kCount; ++i) {
            buffer.Read(eBuffer_F32, &v);
            sum += v.val;
        }
    }
    benchmark::DoNotOptimize(sum);
    // Each value is written and read back, hence 8 bytes per element and 8000000 per iteration.
    state.SetBytesProcessed(state.iterations() * kCount * 8);
}

void BM_MemcpyF32(benchmark::State& state)
{
    std::vector<float> from(kCount, 1.5f), to(kCount);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), kCount * sizeof(float));
        // A compiler barrier against dropping the repeated copies, whose result nothing else
        // reads.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kCount * 4);
}

}  // namespace

BENCHMARK(BM_BuiltinWriteF32)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuiltinReadF32)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ObjectWriteReadF32)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemcpyF32)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
