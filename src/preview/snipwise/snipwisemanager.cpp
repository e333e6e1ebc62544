/*
 * Keeps the detectors it is given and runs each over one text, collecting every hit in list order.
 * standardDetectors builds the date, colour and JSON list, so a lookup with find sees a date
 * result before a colour result, and a colour result before JSON.
 */
#include "preview/snipwise/snipwisemanager.h"

#include "preview/snipwise/colordetector.h"
#include "preview/snipwise/datedetector.h"
#include "preview/snipwise/jsondetector.h"

SnipwiseManager::SnipwiseManager(std::vector<std::unique_ptr<SnipwiseDetectable>> detectors)
    : m_detectors(std::move(detectors))
{
}

std::vector<std::unique_ptr<SnipwiseDetectable>> SnipwiseManager::standardDetectors()
{
    std::vector<std::unique_ptr<SnipwiseDetectable>> list;
    list.push_back(std::make_unique<DateDetector>());
    list.push_back(std::make_unique<ColorDetector>());
    list.push_back(std::make_unique<JsonDetector>());
    return list;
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
