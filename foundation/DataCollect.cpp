#include "DataCollect.h"

DataCollect* DataCollect::m_pInstance = nullptr;

DataCollect* DataCollect::instanse()
{
    if (!m_pInstance)
        m_pInstance = new DataCollect;
    return m_pInstance;
}

void DataCollect::release()
{
    delete m_pInstance;
    m_pInstance = nullptr;
}
