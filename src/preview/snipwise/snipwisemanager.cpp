#include "preview/snipwise/snipwisemanager.h"

SnipwiseManager::SnipwiseManager(std::vector<std::unique_ptr<SnipwiseDetectable>> detectors)
    : m_detectors(std::move(detectors))
{
}

std::vector<SnipwiseDetectionResult> SnipwiseManager::detect(const QString &text) const
{
    std::vector<SnipwiseDetectionResult> results;
    for (const auto &detector : m_detectors) {
        // A hit does not stop the loop: one entry can be of several kinds.
        if (std::optional<SnipwiseDetectionResult> result = detector->detect(text))
            results.push_back(std::move(*result));
    }
    return results;
}
