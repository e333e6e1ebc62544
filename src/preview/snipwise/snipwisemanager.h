#pragma once

#include "preview/snipwise/snipwisedetectable.h"

#include <memory>
#include <vector>

// Runs a fixed list of detectors over a text. Used on the main thread only: the
// detectors keep caches (ICU formatters, break iterator) that are not thread-safe.
class SnipwiseManager
{
public:
    explicit SnipwiseManager(std::vector<std::unique_ptr<SnipwiseDetectable>> detectors);

    // The program's detectors in the order that names a text: date, then colour, then JSON.
    static std::vector<std::unique_ptr<SnipwiseDetectable>> standardDetectors();

    // Every detector runs, in list order; the results are kept side by side in that order.
    std::vector<SnipwiseDetectionResult> detect(const QString &text) const;

    // The first result of type T in the list, or null.
    template <typename T>
    static const T *find(const std::vector<SnipwiseDetectionResult> &results)
    {
        for (const SnipwiseDetectionResult &result : results) {
            if (const T *found = std::get_if<T>(&result))
                return found;
        }
        return nullptr;
    }

private:
    std::vector<std::unique_ptr<SnipwiseDetectable>> m_detectors;
};
