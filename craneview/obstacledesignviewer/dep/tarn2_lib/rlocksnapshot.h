#ifndef TARN2_RLOCKSNAPSHOT_H
#define TARN2_RLOCKSNAPSHOT_H

// A read-locked view of shared data: the read lock is taken when the view is made and released
// once, by free() or at the view's end. Other readers go on; a writer waits until every view
// is freed. The lock is not recursive, so free a view before writing on the same thread.
template <typename Data, typename Lock> class RLockSnapShot
{
public:
    RLockSnapShot(const Data &data, Lock &lock)
        : data(data)
        , _rwLock(lock)
        , _isUnlock(true)
    {
        _rwLock.lockForRead();
    }
    RLockSnapShot(const RLockSnapShot &) = delete;
    RLockSnapShot &operator=(const RLockSnapShot &) = delete;
    ~RLockSnapShot() { free(); }

    void free()
    {
        if (_isUnlock) {
            _rwLock.unlock();
            _isUnlock = false;
        }
    }

    // Valid for reading while the view holds the lock.
    const Data &data;

private:
    Lock &_rwLock;
    bool _isUnlock;
};

#endif // TARN2_RLOCKSNAPSHOT_H
