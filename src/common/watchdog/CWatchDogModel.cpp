#include "CWatchDogModel.h"

#include "wardel.h"

namespace {
const uint32_t kBeatIntervalMs = 1000;
}

CWatchDogModel::CWatchDogModel()
    : m_stopEvent(QRM_CreateEvent(0))
    , m_ended(false)
    , m_thread(0)
{
}

CWatchDogModel::~CWatchDogModel()
{
    // A model destroyed while running must not leave its thread behind with a
    // dangling pointer to it.
    stop();
    if (m_stopEvent)
        QRM_CloseEvent(m_stopEvent);
}

bool CWatchDogModel::start()
{
    if (m_thread)
        return true;
    m_ended = false;
    QRM_ResetEvent(m_stopEvent);   // a stop before this start must not end it
    m_thread = QRM_Thread_Create(&CWatchDogModel::heartbeatThread, this, 0, 0, 0, nullptr);
    return m_thread != 0;
}

bool CWatchDogModel::stop()
{
    QRM_SetEvent(m_stopEvent);
    if (m_thread) {
        QRM_Thread_Join(m_thread, nullptr);
        m_thread = 0;
    }
    return true;
}

void CWatchDogModel::sendHeartbeatOne()
{
    SendHeartbeat(1);
}

int CWatchDogModel::heartbeatThread(void *arg)
{
    CWatchDogModel *model = static_cast<CWatchDogModel *>(arg);
    OpenWatchDog(1);
    while (QRM_WaitForSingleObject(model->m_stopEvent, kBeatIntervalMs) == QRM_WAIT_TIMEOUT)
        SendHeartbeat(0);
    SendHeartbeat(2);
    model->m_ended = true;
    return 0;
}
