#pragma once
// Writes small WAV files for tests with libsndfile: a quiet tone of a given
// number of frames.
#include <QString>

// How the samples are stored. Every kind holds the same tone: a 440 Hz sine
// whose peak is 1000 on the 16-bit scale (1000 / 32768 of full scale).
enum class WavSamples { Pcm16, Pcm24, Float, Double };

// The tone's peak on the 16-bit scale.
constexpr int kToneAmplitude = 1000;

// Returns false when the file could not be written.
bool writeWav(const QString& path, long frames, int sampleRate = 44100, int channels = 2,
              WavSamples samples = WavSamples::Pcm16);
// A WAV file of the given length in milliseconds at 44100 Hz.
bool writeWavMs(const QString& path, long milliseconds);
