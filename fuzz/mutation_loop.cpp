// SPDX-License-Identifier: GPL-3.0-or-later
// Without libFuzzer: mutates the seed files at random for a bounded time or count of runs and
// feeds every mutant to the same entry point.
// Usage: fuzz_character_loader (--seconds N | --runs N) [--crashes DIR] SEED...
// A parse slower than two seconds counts as a hang and aborts the run. The input that
// crashed, tripped a sanitizer or hung is written to DIR (default: the current folder).
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>
#include <QByteArray>
#include <QCryptographicHash>
#include <QFile>
#include <sanitizer/common_interface_defs.h>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

using Clock = std::chrono::steady_clock;

// What the sanitizer's death callback saves: it may run from inside any input.
QString crashFolder = QStringLiteral(".");
const QByteArray* currentInput = nullptr;

// Saved under its content's hash, as libFuzzer names its artifacts.
void keepInput(const char* kind, const QByteArray& input)
{
    const QString name = QStringLiteral("%1/%2-%3").arg(crashFolder, QLatin1String(kind),
        QString::fromLatin1(QCryptographicHash::hash(input, QCryptographicHash::Sha1).toHex()));
    QFile file(name);
    if (file.open(QIODevice::WriteOnly))
        file.write(input);
    std::fprintf(stderr, "input saved to %s\n", qPrintable(name));
}

void keepCurrentInput()
{
    if (currentInput)
        keepInput("crash", *currentInput);
}

// Structure-aware enough to get past the JSON parser: swaps numbers for extremes and
// tokens for others as well as flipping, cutting and repeating bytes.
QByteArray mutate(QByteArray input, std::mt19937& random)
{
    static const char* tokens[] = {"-1", "1e308", "0", "99999999", "null", "true", "\"\"", "[]", "{}", "\"figure\"",
                                   "<g>", "</g>", "<use/>", "<!DOCTYPE x>", "\\u0000", "\"loop\": true", "NaN"};
    const int rounds = 1 + int(random() % 4);
    for (int round = 0; round < rounds && !input.isEmpty(); ++round) {
        const qsizetype at = qsizetype(random() % uint32_t(input.size()));
        switch (random() % 6) {
        case 0:
            input[at] = char(input[at] ^ (1 << (random() % 8)));
            break;
        case 1:
            input.remove(at, qsizetype(random() % 64));
            break;
        case 2:
            input.insert(at, tokens[random() % std::size(tokens)]);
            break;
        case 3: {
            const qsizetype length = std::min<qsizetype>(input.size() - at, qsizetype(random() % 512));
            input.insert(at, input.mid(at, length));
            break;
        }
        case 4: {
            qsizetype digit = at;
            while (digit < input.size() && !(input[digit] >= '0' && input[digit] <= '9'))
                ++digit;
            if (digit < input.size())
                input.replace(digit, 1, tokens[random() % 4]);
            break;
        }
        case 5:
            input.truncate(at);
            break;
        }
    }
    return input;
}

} // namespace

int main(int argc, char** argv)
{
    LLVMFuzzerInitialize(&argc, &argv);
    int seconds = 60;
    long maxRuns = -1;  // a count keeps the same coverage however busy the machine is
    std::vector<QByteArray> seeds;
    for (int index = 1; index < argc; ++index) {
        if (std::string(argv[index]) == "--seconds" && index + 1 < argc) {
            seconds = std::atoi(argv[++index]);
            continue;
        }
        if (std::string(argv[index]) == "--runs" && index + 1 < argc) {
            maxRuns = std::atol(argv[++index]);
            continue;
        }
        if (std::string(argv[index]) == "--crashes" && index + 1 < argc) {
            crashFolder = QString::fromLocal8Bit(argv[++index]);
            continue;
        }
        QFile file(QString::fromLocal8Bit(argv[index]));
        if (file.open(QIODevice::ReadOnly))
            seeds.push_back(file.readAll());
    }
    if (seeds.empty()) {
        std::fprintf(stderr, "usage: %s (--seconds N | --runs N) [--crashes DIR] SEED...\n", argv[0]);
        return 2;
    }
    __sanitizer_set_death_callback(keepCurrentInput);
    std::mt19937 random(std::random_device{}());
    const auto end = Clock::now() + std::chrono::seconds(seconds);
    const auto begun = Clock::now();
    long runs = 0;
    while (maxRuns >= 0 ? runs < maxRuns : Clock::now() < end) {
        QByteArray input = seeds[random() % seeds.size()];
        input = mutate(input, random);
        const auto started = Clock::now();
        currentInput = &input;
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(input.constData()), size_t(input.size()));
        currentInput = nullptr;
        if (Clock::now() - started > std::chrono::seconds(2)) {
            std::fprintf(stderr, "a parse took over two seconds\n");
            keepInput("slow", input);
            return 1;
        }
        ++runs;
    }
    const auto took = std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - begun);
    std::printf("%ld inputs parsed in %lld s without a fault\n", runs, static_cast<long long>(took.count()));
    return 0;
}
