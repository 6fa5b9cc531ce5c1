#pragma once

// The fake dome cameras a test case starts; they stop when the set is cleared or destroyed.

#include "fakeonvifcamera.h"

#include <QString>
#include <QtGlobal>

#include <memory>
#include <vector>

class FakeCameras
{
public:
    // Starts a camera with `settings`; a camera that cannot start ends the test run.
    FakeOnvifCamera *start(const FakeOnvifCamera::Settings &settings)
    {
        auto camera = std::make_unique<FakeOnvifCamera>(settings);
        QString error;
        if (!camera->start(&error))
            qFatal("fake camera did not start: %s", qPrintable(error));
        m_cameras.push_back(std::move(camera));
        return m_cameras.back().get();
    }

    void clear() { m_cameras.clear(); }

    // Forgets what every camera has seen so far.
    void clearRecords()
    {
        for (const auto &camera : m_cameras)
            camera->clearRecords();
    }

private:
    std::vector<std::unique_ptr<FakeOnvifCamera>> m_cameras;
};
