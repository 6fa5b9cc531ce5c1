#ifndef TARN_CORE_MUTEXSNAPSHOT_H
#define TARN_CORE_MUTEXSNAPSHOT_H

#include <mutex>

// Lock views: a view of data guarded by a mutex that holds the mutex from its construction
// until free() or its end, whichever comes first. The mutex is not recursive, so a view must
// be freed before the same data is viewed again on the same thread.
template <typename Data, typename Mutex = std::mutex> class MutexSnapShot
{
public:
    MutexSnapShot(Data *data, Mutex *mutex)
        : _data(data)
        , _mutex(mutex)
        , _isLocked(true)
    {
        _mutex->lock();
    }

    MutexSnapShot(MutexSnapShot &&other) noexcept
        : _data(other._data)
        , _mutex(other._mutex)
        , _isLocked(other._isLocked)
    {
        other._isLocked = false;
    }

    MutexSnapShot(const MutexSnapShot &) = delete;
    MutexSnapShot &operator=(const MutexSnapShot &) = delete;
    MutexSnapShot &operator=(MutexSnapShot &&) = delete;

    ~MutexSnapShot() { free(); }

    void free()
    {
        if (_isLocked) {
            _mutex->unlock();
            _isLocked = false;
        }
    }

    bool isLocked() const { return _isLocked; }
    Data &data() const { return *_data; }
    Data *operator->() const { return _data; }
    Data &operator*() const { return *_data; }

private:
    Data *_data;
    Mutex *_mutex;
    bool _isLocked;
};

template <typename Data, typename Mutex = std::mutex> class ConstMutexSnapShot
{
public:
    ConstMutexSnapShot(const Data *data, Mutex *mutex)
        : _data(data)
        , _mutex(mutex)
        , _isLocked(true)
    {
        _mutex->lock();
    }

    ConstMutexSnapShot(ConstMutexSnapShot &&other) noexcept
        : _data(other._data)
        , _mutex(other._mutex)
        , _isLocked(other._isLocked)
    {
        other._isLocked = false;
    }

    ConstMutexSnapShot(const ConstMutexSnapShot &) = delete;
    ConstMutexSnapShot &operator=(const ConstMutexSnapShot &) = delete;
    ConstMutexSnapShot &operator=(ConstMutexSnapShot &&) = delete;

    ~ConstMutexSnapShot() { free(); }

    void free()
    {
        if (_isLocked) {
            _mutex->unlock();
            _isLocked = false;
        }
    }

    bool isLocked() const { return _isLocked; }
    const Data &data() const { return *_data; }
    const Data *operator->() const { return _data; }
    const Data &operator*() const { return *_data; }

private:
    const Data *_data;
    Mutex *_mutex;
    bool _isLocked;
};

#endif // TARN_CORE_MUTEXSNAPSHOT_H
