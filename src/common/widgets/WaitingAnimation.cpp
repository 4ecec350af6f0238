/*
 * Shares one QMovie by counting its holders: it starts when the count leaves zero and stops when
 * it returns there.
 */
#include "widgets/WaitingAnimation.h"

#include <QCoreApplication>
#include <QMovie>
#include <QPointer>

namespace {

const char kWaitingAnimation[] = ":/Tapestra/Harbrook/Images/Harbrook/icon/waiting.gif";

// Turns null by itself when the application object deletes the movie.
QPointer<QMovie> g_movie;
int g_holders = 0;

} // namespace

namespace WaitingAnimation {

QMovie* movie()
{
    if (!g_movie) {
        g_movie = new QMovie(QString::fromLatin1(kWaitingAnimation), QByteArray(), QCoreApplication::instance());
        g_movie->setCacheMode(QMovie::CacheAll);
        g_holders = 0;
    }
    return g_movie;
}

QMovie* existing()
{
    return g_movie;
}

void hold()
{
    // Fetched before counting, since making a new movie sets the count to zero.
    QMovie* shared = movie();
    if (g_holders++ == 0)
        shared->start();
}

void release()
{
    // The animation goes with the application object; holds of that time
    // are gone with it.
    if (!g_movie || g_holders == 0)
        return;
    if (--g_holders == 0)
        g_movie->stop();
}

int holders()
{
    return g_movie ? g_holders : 0;
}

void Hold::set(bool held)
{
    // Repeating a state changes nothing, so one Hold never counts twice.
    if (held == m_held)
        return;
    m_held = held;
    if (held)
        hold();
    else
        release();
}

} // namespace WaitingAnimation
