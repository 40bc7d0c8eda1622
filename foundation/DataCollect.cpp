/*
 * Gives callers the process-wide record, since instance() itself is inherited privately.
 */
#include "DataCollect.h"

DataCollect* DataCollect::instanse()
{
    return instance();
}
