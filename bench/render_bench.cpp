// Text rendering: conversion throughput against glibc's iconv, a page of the message view against
// one drawText of the same characters, and a long letter against a short one. Each target is a
// ratio between cases of one run (scripts/bench.sh prints them).

#include "euc2uni.h"
#include "letterpad.h"
#include "message.h"

#include <QApplication>
#include <QPainter>

#include <benchmark/benchmark.h>
#include <iconv.h>

#include <random>
#include <string>

namespace {

std::string Character(std::int32_t code) {
    return {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
}

// Japanese-like text from the table: mostly hiragana, kanji of the first level with a few
// frequent and many rare ones (so a cache sees hits and misses as in real text), some katakana,
// punctuation and ASCII.
std::string JapaneseText(std::size_t bytes) {
    std::mt19937 random(42);
    std::discrete_distribution<int> kind({55, 30, 7, 5, 3});
    std::vector<double> weights;
    for (int rank = 1; rank <= 2965; ++rank)
        weights.push_back(1.0 / rank);
    std::discrete_distribution<int> kanji(weights.begin(), weights.end());
    std::string text;
    while (text.size() < bytes) {
        switch (kind(random)) {
        case 0:
            text += Character(0xA4A1 + static_cast<int>(random() % 83));
            break;
        case 1: {
            const int rank = kanji(random);
            text += Character((0xB0 + rank / 94) * 256 + 0xA1 + rank % 94);
            break;
        }
        case 2:
            text += Character(0xA5A1 + static_cast<int>(random() % 86));
            break;
        case 3:
            text += Character(random() % 2 ? 0xA1A2 : 0xA1A3);
            break;
        default:
            text += static_cast<char>('a' + random() % 26);
        }
    }
    return text;
}

const std::string &Text4MiB() {
    static const std::string text = JapaneseText(4 << 20);
    return text;
}

void IconvEucToUcs2(benchmark::State &state) {
    const std::string &text = Text4MiB();
    iconv_t descriptor = iconv_open("UCS-2LE", "EUC-JP");
    for (auto _ : state) {
        std::u16string out(text.size(), u'\0');
        char *in = const_cast<char *>(text.data());
        char *outPtr = reinterpret_cast<char *>(out.data());
        size_t inLeft = text.size(), outLeft = out.size() * 2;
        iconv(descriptor, nullptr, nullptr, nullptr, nullptr);
        if (iconv(descriptor, &in, &inLeft, &outPtr, &outLeft) == size_t(-1))
            state.SkipWithError("iconv rejected the text");
        out.resize((out.size() * 2 - outLeft) / 2);
        benchmark::DoNotOptimize(out.data());
    }
    iconv_close(descriptor);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(IconvEucToUcs2)->Unit(benchmark::kMillisecond);

void ConvertDirect(benchmark::State &state) {
    const std::string &text = Text4MiB();
    for (auto _ : state)
        benchmark::DoNotOptimize(TE2Uni::ConvertDirect(text));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(ConvertDirect)->Unit(benchmark::kMillisecond);

// One converter for the whole run, as a view keeps its own.
void Convert(benchmark::State &state) {
    const std::string &text = Text4MiB();
    TE2Uni converter;
    for (auto _ : state)
        benchmark::DoNotOptimize(converter.Convert(text));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(Convert)->Unit(benchmark::kMillisecond);

QImage Background() {
    QImage background(TMessage::DesignSize, QImage::Format_RGB32);
    background.fill(QColor(30, 40, 90));
    return background;
}

// A full page of the designed view: 23 characters on each of 4 lines, ending in a page wait.
const std::string &PageText() {
    static const std::string text = JapaneseText(2 * 23 * 4).substr(0, 2 * 23 * 4);
    return text;
}

void PagePutText(benchmark::State &state) {
    TMessage view;
    view.SetBackground(Background());
    for (auto _ : state) {
        view.Clear();
        benchmark::DoNotOptimize(view.PutText(PageText()));
    }
}
BENCHMARK(PagePutText)->Unit(benchmark::kMicrosecond);

// The same characters in one drawText call on a picture of the view's, restored each time.
void PageDrawText(benchmark::State &state) {
    TMessage view; // for the font, with its substitutions in place
    const QImage background = Background();
    const QString characters = TE2Uni::ConvertDirect(PageText());
    QImage picture;
    for (auto _ : state) {
        picture = background;
        QPainter painter(&picture);
        painter.setFont(view.TextFont.Font);
        painter.setPen(view.TextFont.Colour);
        painter.drawText(QPoint(8, 29), characters);
    }
}
BENCHMARK(PageDrawText)->Unit(benchmark::kMicrosecond);

// Writes a letter of the given number of lines, one WriteText each, between header and footer.
void WriteLetter(TLetterpad &pad, std::int64_t lines) {
    static const QImage header = QImage(585, 60, QImage::Format_RGB32);
    static const QImage footer = QImage(585, 40, QImage::Format_RGB32);
    static const std::string line = JapaneseText(40).substr(0, 40);
    pad.SetPaper(header);
    for (std::int64_t at = 0; at < lines; ++at)
        pad.WriteText(line);
    pad.AddSheet(footer);
}

// Shows the letter's end, as the scroll box around the pad does once it has scrolled down.
void ShowEnd(TLetterpad &pad) {
    QImage viewport(585, 400, QImage::Format_RGB32);
    pad.render(&viewport, QPoint(), QRegion(0, pad.height() - 400, 585, 400));
    benchmark::DoNotOptimize(viewport.bits());
}

// A letter written and shown on one pad, letter after letter, as the game's pads are used.
void Letter(benchmark::State &state) {
    TLetterpad pad;
    for (auto _ : state) {
        WriteLetter(pad, state.range(0));
        ShowEnd(pad);
    }
}
BENCHMARK(Letter)->Arg(100)->Arg(800)->Unit(benchmark::kMillisecond);

// The same on a new pad each time.
void LetterOnNewPad(benchmark::State &state) {
    for (auto _ : state) {
        TLetterpad pad;
        WriteLetter(pad, state.range(0));
        ShowEnd(pad);
    }
}
BENCHMARK(LetterOnNewPad)->Arg(100)->Arg(800)->Unit(benchmark::kMillisecond);

// Writing alone, without the constant cost of showing the end.
void LetterUnshown(benchmark::State &state) {
    TLetterpad pad;
    for (auto _ : state)
        WriteLetter(pad, state.range(0));
}
BENCHMARK(LetterUnshown)->Arg(100)->Arg(800)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
